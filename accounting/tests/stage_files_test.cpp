#include <gtest/gtest.h>

#include <limits>

#include "accounting/stage_files.hpp"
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
  EXPECT_EQ(modelio::stage_file_name(text24("abc"), stage::upstream).trimmed(), "abc        upst");
}

TEST(StageFiles, OpenWriteCloseInStageOrder) {
  testsupport::temp_workspace ws;
  ws.make_dir("P");
  modelio::console out;
  auto files = accounting::open_stage_files(text24("P/xxxxxxxxxprod.txt"), out);
  accounting::year_emissions e;
  e.totl = {1e13f, 123.4f, -0.3f, std::numeric_limits<float>::infinity()};
  e.upst = {2e13f, 0, 0, std::numeric_limits<float>::quiet_NaN()};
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
  EXPECT_EQ(ws.read("P/xxxxxxxxxtotl.txt"), "20a 9999999827968.          123.           -0.      Infinity\n");
  EXPECT_EQ(ws.read("P/xxxxxxxxxupst.txt"), "20a **************            0.            0.           NaN\n");
  EXPECT_EQ(ws.read("P/xxxxxxxxxdnst.txt").size(), 61u);
}

}  // namespace
