// Report/ held by one run at a time, and what a run killed outright left
// there removed by the next.

#include "modelio/report_lock.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "lock_holder.hpp"
#include "modelio/error.hpp"
#include "modelio/replace_files.hpp"
#include "temp_workspace.hpp"

namespace {

using testsupport::names_in;
using testsupport::temp_workspace;

TEST(StaleTemporaries, OnlyTheTargetsOwnNamesOfProcessesThatAreGone) {
  temp_workspace ws;
  const std::string gone = std::to_string(testsupport::ended_process());
  const std::string alive = std::to_string(::getpid());
  const struct {
    std::string name;
    bool removed;
  } cases[] = {
      {".index.html.Ab12Cd", true},              // a temporary being written
      {".index.html.old." + gone + ".0", true},  // an old file kept by a process that is gone
      {".stages.csv.old." + gone + ".12", true},
      {".index.html.part." + gone + ".3", true},    // a temporary begun ahead by a process that is gone
      {".index.html.old." + alive + ".0", false},   // its process may still use it
      {".index.html.part." + alive + ".0", false},  // still being written
      {".index.html.Ab12C", false},                 // not six characters
      {".index.html.Ab-2Cd", false},                // not letters and digits
      {".index.html.old.x.0", false},
      {".index.html.old." + gone, false},
      {".notes.txt.Ab12Cd", false},        // not a target's
      {".uncertainty.csv.Ab12Cd", false},  // another program's
      {"index.html", false},
      {"notes.txt", false},
  };
  std::vector<std::string> kept;
  std::vector<std::string> removed;
  for (const auto& c : cases) {
    ws.write("Report/" + c.name, "x");
    (c.removed ? removed : kept).push_back(c.name);
  }
  ws.make_dir("Report/.stages.csv.Zz99Yy");  // a folder is never removed
  kept.push_back(".stages.csv.Zz99Yy");
  const std::string_view targets[] = {"Report/stages.csv", "Report/index.html"};
  std::vector<std::string> reported = modelio::remove_stale_temporaries(targets);
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(names_in(ws.root() / "Report"), kept);
  for (auto& r : removed) r = "Report/" + r;
  std::sort(removed.begin(), removed.end());
  std::sort(reported.begin(), reported.end());
  EXPECT_EQ(reported, removed);
}

TEST(ReportLock, ASecondRunWaitsThenSaysPlainlyWhoHoldsIt) {
  temp_workspace ws;
  ws.write("Report/.index.html.Ab12Cd", "left by a killed run");
  testsupport::lock_holder other(ws.root() / "Report/.lock");
  const std::string_view targets[] = {"Report/index.html"};
  modelio::console out;
  try {
    modelio::hold_report_folder(out, "ws", targets, std::chrono::milliseconds(200));
    ADD_FAILURE() << "the lock was taken";
  } catch (const modelio::model_error& e) {
    EXPECT_EQ(std::string(e.what()), "Report/.lock: held by another run (process " + std::to_string(::getpid()) +
                                         ") for more than 1 s; try again when it has ended");
  }
  EXPECT_EQ(out.captured(),
            " Waiting for another run (process " + std::to_string(::getpid()) + ") to finish with ws/Report\n");
  EXPECT_TRUE(ws.exists("Report/.index.html.Ab12Cd"));  // not while another run may be writing it

  other.release();
  modelio::console after;
  const modelio::folder_lock lock = modelio::hold_report_folder(after, "ws", targets, std::chrono::milliseconds(200));
  EXPECT_TRUE(lock.held());
  EXPECT_EQ(after.captured(), " Removed 1 file left in ws/Report by a run that was stopped: .index.html.Ab12Cd\n");
  EXPECT_EQ(names_in(ws.root() / "Report"), (std::vector<std::string>{".lock"}));
  EXPECT_EQ(ws.read("Report/.lock"), std::to_string(::getpid()) + "\n");
}

}  // namespace
