/*
 * Checks how one sub-project's results reach disk: a production file name is turned into four
 * stage names, the four files are opened, one record per stage is written and the files are
 * closed. The normal path compares both the console text and the bytes on disk. The failure path
 * swaps the write entry of the process-wide modelio::file_system table, so that table must be
 * restored before anything else relies on it.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <limits>
#include <string>

#include "accounting/stage_files.hpp"
#include "modelio/error.hpp"
#include "modelio/file_system.hpp"
#include "modelio/workspace_files.hpp"
#include "temp_workspace.hpp"

namespace {

using modelio::stage;
using modelio::text24;

TEST(StageFiles, NamesReplaceColumnsTwelveToFifteen) {
  EXPECT_EQ(modelio::stage_file_name(text24("Production/prod_bakk.txt"), stage::total).view(),
            "Production/totl_bakk.txt");
  EXPECT_EQ(modelio::stage_file_name(text24("Production/prod_bakk.txt"), stage::downstream).view(),
            "Production/dnst_bakk.txt");
  // A short name still gets its tag in columns 12-15, blanks kept in between.
  EXPECT_EQ(modelio::stage_file_name(text24("abc"), stage::upstream).view(), "abc        upst         ");
  // Only trailing blanks go: 3 letters, 8 inner blanks and the tag leave 15 characters.
  EXPECT_EQ(modelio::stage_file_name(text24("abc"), stage::upstream).trimmed(), "abc        upst");
}

TEST(StageFiles, OpenWriteCloseInStageOrder) {
  testsupport::temp_workspace ws;
  ws.make_dir("P");
  modelio::console out;
  auto files = accounting::open_stage_files(text24("P/xxxxxxxxxprod.txt"), out);
  accounting::year_emissions e;
  // 1e13f is stored as 9999999827968, which with its point exactly fills a 14-character field;
  // 2e13f below needs 15 and becomes asterisks.
  e.totl = {1e13f, 123.4f, -0.3f, std::numeric_limits<float>::infinity()};
  e.upst = {2e13f, 0, 0, std::numeric_limits<float>::quiet_NaN()};
  // A year that is not a number shows that the label is copied as text.
  accounting::write_stage_year(files, modelio::text4("20a "), e, out);
  accounting::close_stage_files(files);
  EXPECT_EQ(out.captured(),
            " Preparing main output file:P/xxxxxxxxxtotl.txt     \n"
            " Preparing upsteam output file:P/xxxxxxxxxupst.txt     \n"
            " Preparing midstream output file:P/xxxxxxxxxmdst.txt     \n"
            " Preparing downstream output file:P/xxxxxxxxxdnst.txt     \n"
            " Writing total emissions to files.\n"
            " Writing upstream emissions to files.\n"
            " Writing midstream emissions to files.\n"
            " Writing downstream emissions to files.\n");
  // -0.3 rounds to zero but keeps its sign.
  EXPECT_EQ(ws.read("P/xxxxxxxxxtotl.txt"), "20a 9999999827968.          123.           -0.      Infinity\n");
  EXPECT_EQ(ws.read("P/xxxxxxxxxupst.txt"), "20a **************            0.            0.           NaN\n");
  // 4 label characters, 4 fields of 14 and the newline make 61, whatever the values.
  EXPECT_EQ(ws.read("P/xxxxxxxxxdnst.txt").size(), 61u);
}

// While it lives, no write to a file goes through: as on a full disk.
struct refused_writes {
  // Initialized before the constructor body runs, so it holds the table as it was before the swap.
  modelio::file_system_calls saved = modelio::file_system;
  refused_writes() {
    modelio::file_system.write = [](int fd, const void* buffer, std::size_t count) -> ssize_t {
      // Standard streams still work, so test output and failure messages get through.
      if (fd <= 2) return ::write(fd, buffer, count);
      errno = ENOSPC;
      return -1;
    };
  }
  // A copy would restore the table a second time, possibly while the original still needs its
  // replacement.
  refused_writes(const refused_writes&) = delete;
  refused_writes& operator=(const refused_writes&) = delete;
  ~refused_writes() { modelio::file_system = saved; }
};

// The four files of a sub-project lose an earlier run's records together: a
// first total record that cannot be written leaves no earlier upstream,
// midstream or downstream records beside an empty total file.
TEST(StageFiles, AFirstRecordThatCannotBeWrittenLeavesAllFourEmpty) {
  testsupport::temp_workspace ws;
  ws.make_dir("P");
  const std::string earlier = "an earlier run's record\n";
  // Old contents are needed here: without them, an empty file at the end would prove nothing.
  for (const char* tag : {"totl", "upst", "mdst", "dnst"}) ws.write(std::string("P/xxxxxxxxx") + tag + ".txt", earlier);
  modelio::console out;
  auto files = accounting::open_stage_files(text24("P/xxxxxxxxxprod.txt"), out);
  {
    // The error must surface inside write_stage_year, not at a later close; the block's end then
    // restores real writes.
    const refused_writes full;
    EXPECT_THROW(accounting::write_stage_year(files, modelio::text4("2015"), accounting::year_emissions{}, out),
                 modelio::model_error);
  }
  for (const char* tag : {"totl", "upst", "mdst", "dnst"})
    EXPECT_EQ(ws.read(std::string("P/xxxxxxxxx") + tag + ".txt"), "") << tag;
}

}  // namespace
