// The report's files are replaced all or none: a failure on any of them, or
// a file size limit, leaves every old file as it was and no temporary file.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "example_workspace.hpp"
#include "run_binary.hpp"
#include "temp_workspace.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::temp_workspace;

using testsupport::names_in;

struct failing_case {
  const char* name;
  std::function<void(const temp_workspace&)> prepare;  // after an old report is in place
  rlim_t file_size_limit;
  int status;
  const char* message_start;    // of the line on standard error
  bool gets_to_writing = true;  // else it stops at reading, before the lock
};

void PrintTo(const failing_case& c, std::ostream* os) { *os << c.name; }

const failing_case cases[] = {
    // The page's place is taken: the CSV, which comes first, stays old too.
    {"PageIsADirectory",
     [](auto& ws) {
       fs::remove(ws.root() / "Report/index.html");
       ws.make_dir("Report/index.html/inside");
     },
     RLIM_INFINITY, 2, "ghgreport: Report/index.html: cannot replace the file: Is a directory\n"},
    // With findings to mark: the line that says they are marked on the page
    // and listed in Report/findings.csv comes only once those are written.
    {"PageIsADirectoryWithFindingsToMark",
     [](auto& ws) {
       ws.write("Processing/accepted_findings.txt", "not an acceptance\n");
       fs::remove(ws.root() / "Report/index.html");
       ws.make_dir("Report/index.html/inside");
     },
     RLIM_INFINITY, 2, "ghgreport: Report/index.html: cannot replace the file: Is a directory\n"},
    // SIGXFSZ would end the run at once and leave the temporaries behind.
    {"FileSizeLimit", [](auto&) {}, 4096, 2, "ghgreport: Report/"},
    // A stage file with no line feed is refused after a few MiB.
    {"StageFileWithoutLineFeeds",
     [](auto& ws) { ws.write("Production/dnst_perm.txt", std::string(5u << 20, '9')); },
     RLIM_INFINITY, 2,
     "ghgreport: Production/dnst_perm.txt: record 1: the record is far too long: no line feed in its first 4 MiB "
     "(is it a text file?)\n",
     false},
};

class ReportAllOrNone : public ::testing::TestWithParam<failing_case> {};

TEST_P(ReportAllOrNone, OldFilesStayAndNoTemporaryIsLeft) {
  const failing_case& c = GetParam();
  temp_workspace ws(false);
  ws.copy_from(testsupport::example_dir());
  ASSERT_EQ(testsupport::run_program("ghgtally", ws.root()).status, 0);
  ws.write("Report/stages.csv", "old csv\n");
  ws.write("Report/index.html", "old page\n");
  c.prepare(ws);
  auto before = names_in(ws.root() / "Report");
  // A run that got to writing took the report folder's lock, whose file stays.
  if (c.gets_to_writing && (before.empty() || before.front() != ".lock")) before.insert(before.begin(), ".lock");
  testsupport::child_process run("ghgreport", ws.root(), ws.root() / "err.txt", {.file_size_limit = c.file_size_limit});
  EXPECT_EQ(run.wait(), c.status);
  const std::string err = ws.read("err.txt");
  EXPECT_TRUE(err.starts_with(c.message_start)) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  if (c.file_size_limit != RLIM_INFINITY) {
    EXPECT_NE(err.find("File too large"), std::string::npos) << err;
  }
  EXPECT_EQ(ws.read("Report/stages.csv"), "old csv\n");
  if (fs::is_regular_file(ws.root() / "Report/index.html")) {
    EXPECT_EQ(ws.read("Report/index.html"), "old page\n");
  }
  EXPECT_EQ(names_in(ws.root() / "Report"), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportAllOrNone, ::testing::ValuesIn(cases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace

namespace {

// The real programs stopped right after each rename and each removal in
// Report/ (a preloaded library raises the signal): SIGTERM leaves every
// result file new or every one as it was, and no hidden file but the lock;
// SIGKILL leaves what the next run of any program settles the same way.
struct replaced_set {
  const char* program;
  std::vector<std::string> args;
  std::vector<std::string> files;  // in Report/
};

void PrintTo(const replaced_set& c, std::ostream* os) { *os << c.program; }

const replaced_set replaced_sets[] = {
    {"ghgreport", {}, {"stages.csv", "metrics.csv", "findings.csv", "index.html"}},
    {"ghguncertainty", {"--draws", "20"}, {"uncertainty.csv", "uncertainty-drivers.csv", "uncertainty-trend.csv", "uncertainty-inventory.csv", "uncertainty-manifest.txt"}},
};

class SignalledReplacement : public ::testing::TestWithParam<replaced_set> {};

TEST_P(SignalledReplacement, EveryFileNewOrEveryOneAsItWas) {
  const replaced_set& c = GetParam();
  temp_workspace ws(false);
  ws.copy_from(testsupport::example_dir());
  ASSERT_EQ(testsupport::run_program("ghgtally", ws.root()).status, 0);
  ASSERT_EQ(testsupport::run_program(c.program, ws.root(), c.args).status, 0);
  const auto set_old = [&] {
    for (const std::string& f : c.files) ws.write("Report/" + f, "old\n");
  };
  // "new" for all, "old" for none, "mixed" otherwise.
  const auto state = [&] {
    std::size_t old = 0;
    for (const std::string& f : c.files) old += ws.read("Report/" + f) == "old\n" ? 1u : 0u;
    return old == 0 ? "new" : old == c.files.size() ? "old"
                                                    : "mixed";
  };
  // ghgtally's run manifest beside them.
  std::vector<std::string> settled{".lock", "ghgtally-manifest.txt"};
  for (const std::string& f : c.files) settled.push_back(f);
  std::sort(settled.begin(), settled.end());
  const std::string preload = (testsupport::binary_dir() / "signal_after_calls.so").string();
  for (const int signal_number : {SIGTERM, SIGKILL}) {
    bool reached_the_end = false;
    std::size_t stopped = 0;
    for (int after = 0; after < 40 && !reached_the_end; ++after) {
      SCOPED_TRACE(std::string(c.program) + ": signal " + std::to_string(signal_number) + " after call " +
                   std::to_string(after));
      set_old();
      testsupport::child_process run(c.program, ws.root(), ws.root() / "err.txt",
                                     {.args = c.args,
                                      .environment = {{"LD_PRELOAD", preload},
                                                      {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                                                      {"GHG_SIGNAL_AFTER_CALLS", std::to_string(after)},
                                                      {"GHG_SIGNAL_PATHS", "Report/"},
                                                      {"GHG_SIGNAL_NUMBER", std::to_string(signal_number)}}});
      const int status = run.wait();
      reached_the_end = status == 0;
      if (!reached_the_end) {
        ASSERT_EQ(status, 128 + signal_number) << ws.read("err.txt");
        ++stopped;
      }
      if (signal_number == SIGKILL) {
        // The next run of any program settles what the killed one left.
        ASSERT_EQ(testsupport::run_program("ghgcheck", ws.root()).status < 2, true);
      }
      EXPECT_NE(std::string(state()), "mixed");
      EXPECT_EQ(names_in(ws.root() / "Report"), settled);
    }
    EXPECT_TRUE(reached_the_end);
    // At least each file's rename and its old file's second name removed,
    // and the journal (a set may hold more files than these).
    EXPECT_GE(stopped, 2 * c.files.size() + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, SignalledReplacement, ::testing::ValuesIn(replaced_sets),
                         [](const auto& p) { return std::string(p.param.program); });

}  // namespace
