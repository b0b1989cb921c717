// The real program really pauses: a run of no sub-project prints its count
// line at once and lasts at least the five seconds of the pause after it.
// Each test costs those five seconds.

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "run_binary.hpp"
#include "workspace_builder.hpp"

namespace {

using namespace std::chrono_literals;
using testsupport::temp_workspace;

const std::string count_line = " Sub-projects detected:      0\n";

void write_empty_run(const temp_workspace& ws) {
  testsupport::write_workspace(ws, {.table_rows = {5, 5, 4}, .substitution_rates = "header\n\n\n\n\n\n"});
}

// Starts fuelswap in `dir` with standard output on `out` and standard error
// on /dev/null.
pid_t start_fuelswap(const temp_workspace& dir, int out) {
  const std::string program = (testsupport::binary_dir() / "fuelswap").string();
  const std::string workdir = dir.root().string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    if (::chdir(workdir.c_str()) != 0 || null < 0 || ::dup2(null, 0) < 0 || ::dup2(out, 1) < 0 ||
        ::dup2(null, 2) < 0)
      ::_exit(127);
    ::execl(program.c_str(), "fuelswap", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

bool still_running(pid_t pid) {
  int status = 0;
  return ::waitpid(pid, &status, WNOHANG) == 0;
}

int exit_status(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(FuelswapPause, TheCountLineReachesAPipeBeforeTheFiveSecondPauseEnds) {
  temp_workspace ws(false);
  write_empty_run(ws);
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  const auto started = std::chrono::steady_clock::now();
  const pid_t pid = start_fuelswap(ws, ends[1]);
  ASSERT_GT(pid, 0);
  ::close(ends[1]);
  std::string out;
  char chunk[256];
  ssize_t n;
  while (out.find('\n') == std::string::npos && (n = ::read(ends[0], chunk, sizeof chunk)) > 0)
    out.append(chunk, static_cast<std::size_t>(n));
  // The line came while the program was still in its pause, not at its end.
  EXPECT_TRUE(still_running(pid));
  while ((n = ::read(ends[0], chunk, sizeof chunk)) > 0) out.append(chunk, static_cast<std::size_t>(n));
  ::close(ends[0]);
  EXPECT_EQ(exit_status(pid), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 5s);
  EXPECT_EQ(out, count_line);
}

TEST(FuelswapPause, TheCountLineReachesAFileBeforeTheFiveSecondPauseEnds) {
  temp_workspace ws(false);
  write_empty_run(ws);
  const int out = ::open((ws.root() / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  ASSERT_GE(out, 0);
  const auto started = std::chrono::steady_clock::now();
  const pid_t pid = start_fuelswap(ws, out);
  ASSERT_GT(pid, 0);
  ::close(out);
  // Look at the file until the line is there; the program must still be
  // running then.
  bool running = true;
  while (ws.read("stdout.txt").empty() && running) {
    running = still_running(pid);
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(ws.read("stdout.txt"), count_line);
  EXPECT_TRUE(running && still_running(pid)) << "the line came only at the end of the run";
  EXPECT_EQ(exit_status(pid), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 5s);
  EXPECT_EQ(ws.read("stdout.txt"), count_line);
}

}  // namespace
