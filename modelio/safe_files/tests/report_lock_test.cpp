// Report/ held by one run at a time, and what a run killed outright left
// there removed by the next.

#include "modelio/report_lock.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <chrono>
#include <string>
#include <vector>

#include "lock_holder.hpp"
#include "modelio/error.hpp"
#include "modelio/file_system.hpp"
#include "modelio/replace_files.hpp"
#include "temp_workspace.hpp"

namespace {

using testsupport::names_in;
using testsupport::temp_workspace;

// A temporary's name: ".NAME.PROGRAM-PID-RANDOM.new" or ".old".
std::string temporary(std::string_view leaf, std::string_view program, const std::string& pid,
                      std::string_view end = ".new") {
  return "." + std::string(leaf) + "." + std::string(program) + "-" + pid + "-0123456789abcdef" + std::string(end);
}

TEST(StaleTemporaries, OnlyTheTargetsOwnTemporariesOfProcessesThatAreGone) {
  temp_workspace ws;
  const std::string gone = std::to_string(testsupport::ended_process());
  const std::string alive = std::to_string(::getpid());
  const std::string other_users = std::to_string(testsupport::ended_process());
  const struct {
    std::string name;
    bool removed;
  } cases[] = {
      {temporary("index.html", "ghgreport", gone), true},          // a new file being written
      {temporary("stages.csv", "ghgreport", gone, ".old"), true},  // an old file's second name
      {temporary("index.html", "ghguncertainty", gone), true},
      {temporary("index.html", "ghgmodel", gone, ".old"), true},
      {temporary("index.html", "ghgreport", alive), false},        // its process may still use it
      {temporary("index.html", "ghgreport", other_users), false},  // a live process of another user
      {temporary("index.html", "someprog", gone), false},          // not a program of this system
      {temporary("index.html", "ghgreport", gone, ".tmp"), false},
      {".index.html.ghgreport-" + gone + "-0123456789abcde.new", false},  // fifteen digits
      {".index.html.ghgreport-" + gone + "-0123456789ABCDEF.new", false},
      {".index.html.ghgreport--0123456789abcdef.new", false},
      {temporary("notes.txt", "ghgreport", gone), false},  // not a target's
      {temporary("uncertainty.csv", "ghgreport", gone), false},
      // A user's own files, whatever they look like.
      {".index.html.backup", false},
      {".index.html.backup1", false},
      {".stages.csv.before", false},
      {".index.html.Ab12Cd", false},
      {".index.html.part." + gone + ".3", false},
      {".index.html.old." + gone + ".0", false},
      {"index.html", false},
      {"notes.txt", false},
  };
  std::vector<std::string> kept;
  std::vector<std::string> removed;
  for (const auto& c : cases) {
    ws.write("Report/" + c.name, "x");
    (c.removed ? removed : kept).push_back(c.name);
  }
  // Neither a folder nor a symbolic link of such a name is removed (nor
  // what the link leads to).
  ws.make_dir("Report/" + temporary("stages.csv", "ghgreport", gone));
  kept.push_back(temporary("stages.csv", "ghgreport", gone));
  ws.write("mine.txt", "a user's file");
  std::filesystem::create_symlink("../mine.txt", ws.root() / "Report" / temporary("index.html", "ghgtally", gone));
  kept.push_back(temporary("index.html", "ghgtally", gone));
  // The system's answer for another user's process: it is there, but not
  // ours to signal.
  const modelio::file_system_calls saved = modelio::file_system;
  static pid_t others;
  others = static_cast<pid_t>(std::stol(other_users));
  modelio::file_system.kill = [](pid_t pid, int signal_number) {
    if (pid == others) {
      errno = EPERM;
      return -1;
    }
    return ::kill(pid, signal_number);
  };
  const std::string_view targets[] = {"Report/stages.csv", "Report/index.html"};
  std::vector<std::string> reported = modelio::remove_stale_temporaries(targets);
  modelio::file_system = saved;
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(names_in(ws.root() / "Report"), kept);
  EXPECT_EQ(ws.read("mine.txt"), "a user's file");
  for (auto& r : removed) r = "Report/" + r;
  std::sort(removed.begin(), removed.end());
  std::sort(reported.begin(), reported.end());
  EXPECT_EQ(reported, removed);
}

TEST(ReportLock, ASecondRunWaitsThenSaysPlainlyWhoHoldsIt) {
  temp_workspace ws;
  const std::string left = temporary("index.html", "ghgreport", std::to_string(testsupport::ended_process()));
  ws.write("Report/" + left, "left by a killed run");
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
  EXPECT_TRUE(ws.exists("Report/" + left));  // not while another run may be writing it

  other.release();
  modelio::console after;
  const modelio::folder_lock lock = modelio::hold_report_folder(after, "ws", targets, std::chrono::milliseconds(200));
  EXPECT_TRUE(lock.held());
  EXPECT_EQ(after.captured(), " Removed 1 file left in ws/Report by a run that was stopped: " + left + "\n");
  EXPECT_EQ(names_in(ws.root() / "Report"), (std::vector<std::string>{".lock"}));
  EXPECT_EQ(ws.read("Report/.lock"), std::to_string(::getpid()) + "\n");
}

}  // namespace

namespace {

// A holder that is not a run of this system (here the test itself, which
// writes no number into the file) is named as the system names it, never
// by the number an earlier run left there.
TEST(ReportLock, AHolderThatIsNotARunIsNotTakenForTheLastRun) {
  temp_workspace ws;
  const std::string earlier = std::to_string(testsupport::ended_process());
  ws.write("Report/.lock", earlier + "\n");
  const int fd = ::open("Report/.lock", O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  const std::string holder = "another process (process " + std::to_string(::getpid()) + ")";
  const std::string_view targets[] = {"Report/index.html"};
  modelio::console out;
  try {
    modelio::hold_report_folder(out, "ws", targets, std::chrono::milliseconds(200));
    ADD_FAILURE() << "the lock was taken";
  } catch (const modelio::model_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "Report/.lock: held by " + holder + " for more than 1 s; try again when it has ended");
  }
  EXPECT_EQ(out.captured(), " Waiting for " + holder + " to finish with ws/Report\n");
  ::close(fd);
  EXPECT_EQ(ws.read("Report/.lock"), earlier + "\n");
}

// The lock file is checked before anything is written into it: a link, or
// a file with a second name, is refused and left as it was.
TEST(ReportLock, ALockFileThatIsALinkOrHasAnotherNameIsRefused) {
  temp_workspace ws;
  ws.write("Production/prod_a.txt", "2015 data\n");
  const struct {
    std::function<void()> make;
    std::string message;
  } cases[] = {
      {[&] { std::filesystem::create_hard_link("Production/prod_a.txt", "Report/.lock"); },
       "Report/.lock: the lock file has another name (a hard link to it): it must be a file of its own (remove it "
       "and run again); nothing has been changed"},
      {[&] { std::filesystem::create_symlink("../Production/prod_a.txt", "Report/.lock"); },
       "Report/.lock: the lock file is a symbolic link: it must be a file of its own (remove it and run again); "
       "nothing has been changed"},
      {[&] { std::filesystem::create_symlink("../Production/missing.txt", "Report/.lock"); },
       "Report/.lock: the lock file is a symbolic link: it must be a file of its own (remove it and run again); "
       "nothing has been changed"},
  };
  const std::string_view targets[] = {"Report/index.html"};
  for (const auto& c : cases) {
    ws.make_dir("Report");
    c.make();
    modelio::console out;
    try {
      modelio::hold_report_folder(out, "ws", targets, std::chrono::milliseconds(200));
      ADD_FAILURE() << "the lock was taken";
    } catch (const modelio::model_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_THROW(modelio::check_lock_file("Report/.lock", {}), modelio::model_error);
    EXPECT_EQ(ws.read("Production/prod_a.txt"), "2015 data\n");
    EXPECT_FALSE(ws.exists("Production/missing.txt"));
    std::filesystem::remove_all("Report");
  }
}

}  // namespace
