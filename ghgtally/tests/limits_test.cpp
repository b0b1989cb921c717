// The real program against what comes from outside the working directory's
// records: a file size limit, a signal in the middle of a run, and a file
// with no line feeds.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "child_process.hpp"
#include "example_workspace.hpp"
#include "mini_workspace.hpp"
#include "run_binary.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::child_process;
using testsupport::temp_workspace;

constexpr std::size_t stage_record = 61;  // 60 columns and the line feed

// Every stage file present holds a whole number of records.
void expect_whole_records(const temp_workspace& ws, const std::string& context) {
  for (const auto& e : fs::directory_iterator(ws.root() / "Pr")) {
    const std::string name = e.path().filename().string();
    if (name.find("prod") != std::string::npos) continue;
    const std::string content = temp_workspace::read_file(e.path());
    EXPECT_EQ(content.size() % stage_record, 0u) << name << " " << context;
    if (!content.empty()) {
      EXPECT_EQ(content.back(), '\n') << name << " " << context;
    }
  }
}

// Under `ulimit -f` the kernel sends SIGXFSZ, which would end the run with
// no message and a record cut short: the write fails instead, as on a full
// disk.
TEST(GhgtallyLimits, AFileSizeLimitIsAFailedWriteNotADeath) {
  temp_workspace ws(false);
  ghgtest::write_mini_workspace(ws, {{"On/a.txt", "Pr/xxxxxxxxprod_a.txt", 40}});
  child_process run("ghgtally", ws.root(), ws.root() / "err.txt", {.file_size_limit = 2048});
  EXPECT_EQ(run.wait(), 2);
  // 2048 bytes hold 33 records of 61 bytes.
  EXPECT_TRUE(ws.read("err.txt").starts_with(
      "ghgtally: Pr/xxxxxxxxtotl_a.txt: record 34: cannot write: File too large;"))
      << ws.read("err.txt");
  expect_whole_records(ws, "");
}

// A file size limit of 0 (`ulimit -f 0`, or a disk with no room) lets no
// record through. The file that failed and the other three of its
// sub-project are all left empty, none with an earlier run's records beside
// this run's, none holding an earlier run's records as if they were this
// run's; a sub-project the run never reached keeps its files as they were.
TEST(GhgtallyLimits, AFirstRecordThatCannotBeWrittenLeavesItsSubprojectEmpty) {
  temp_workspace ws(false);
  ghgtest::write_mini_workspace(ws, ghgtest::subprojects_a_and_b(3));
  const std::string earlier = "an earlier run's record\n";
  for (const char* sub : {"a", "b"})
    for (const char* tag : {"totl", "upst", "mdst", "dnst"})
      ws.write(std::string("Pr/xxxxxxxx") + tag + "_" + sub + ".txt", earlier);
  // Standard error goes to a pipe: a file could not take the message either.
  const fs::path err = ws.root() / "err.fifo";
  ASSERT_EQ(::mkfifo(err.c_str(), 0600), 0);
  const int reader = ::open(err.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  child_process run("ghgtally", ws.root(), err, {.file_size_limit = 0});
  EXPECT_EQ(run.wait(), 2);
  std::string message(4096, '\0');
  const ssize_t n = ::read(reader, message.data(), message.size());
  ::close(reader);
  message.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  EXPECT_EQ(message,
            "ghgtally: Pr/xxxxxxxxtotl_a.txt: record 1: cannot write: File too large; the other output files open "
            "hold Pr/xxxxxxxxupst_a.txt none written, Pr/xxxxxxxxmdst_a.txt none written, Pr/xxxxxxxxdnst_a.txt "
            "none written\n");
  for (const char* tag : {"totl", "upst", "mdst", "dnst"}) {
    EXPECT_EQ(ws.read(std::string("Pr/xxxxxxxx") + tag + "_a.txt"), "") << tag;
    EXPECT_EQ(ws.read(std::string("Pr/xxxxxxxx") + tag + "_b.txt"), earlier) << tag;
  }
}

// Interrupted at random moments of a real run (49 sub-projects of 999 years,
// a tenth of a second in all): every stage file still ends with a whole
// record, one line says so, and the run ends by the signal itself.
TEST(GhgtallyLimits, AnInterruptedRunLeavesWholeRecordsOnly) {
  temp_workspace ws(false);
  ghgtest::write_mini_workspace(ws, ghgtest::many_long_subprojects());
  std::mt19937 random(20240611);
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  const char* names[] = {"SIGINT", "SIGTERM", "SIGHUP"};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  int interrupted = 0;
  for (int round = 0; round < 25 && std::chrono::steady_clock::now() < deadline; ++round) {
    const int which = static_cast<int>(random() % 3);
    child_process run("ghgtally", ws.root(), ws.root() / "err.txt");
    // Once the first stage file exists the run is under way (and its
    // handlers are set); then a random moment within the run.
    while (!ws.exists("Pr/xxxxxxxxtotl_100.txt")) std::this_thread::sleep_for(std::chrono::microseconds(200));
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 120000));
    run.send(signals[which]);
    const int status = run.wait();
    const std::string context = std::string("round ") + std::to_string(round) + ", " + names[which];
    if (status != 0) {
      ++interrupted;
      EXPECT_EQ(status, 128 + signals[which]) << context;
      EXPECT_EQ(ws.read("err.txt"), std::string("ghgtally: interrupted by ") + names[which] +
                                        ": every output file ends with its last whole record\n")
          << context;
    }
    expect_whole_records(ws, context);
    if (::testing::Test::HasFailure()) break;
    for (const auto& e : fs::directory_iterator(ws.root() / "Pr"))
      if (e.path().filename().string().find("prod") == std::string::npos) fs::remove(e.path());
  }
  EXPECT_GT(interrupted, 0);
}

// Out of open files (`ulimit -n`) every program stops as one that could not
// run (status 2), also ghgcheck, which would otherwise take the refused open
// for a fault of the working directory; the message says what ran out and
// what to do. With 4 descriptors the first input cannot be opened, with 5 the
// year counts, opened while the file names are open. (The sanitizers, built
// together with the address sanitizer, need descriptors of their own to check
// an object's type, and report a false fault without them.)
TEST(GhgtallyLimits, OutOfOpenFilesEveryProgramCannotRun) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the undefined-behaviour sanitizer needs descriptors beyond the limit";
#endif
  temp_workspace ws(false);
  ws.copy_from(testsupport::example_dir());
  ws.make_dir("Input/Substitutes");
  for (const rlim_t limit : {rlim_t{4}, rlim_t{5}}) {
    const std::string file = limit == 4 ? "Processing/fuel_parameters.txt" : "Processing/numyears.txt";
    for (const std::string program : {"ghgcheck", "ghgtally", "fuelswap", "ghgreport", "ghguncertainty"}) {
      SCOPED_TRACE(program + " with " + std::to_string(limit) + " descriptors");
      child_process run(program, ws.root(), ws.root() / "err.txt",
                        {.open_files_limit = limit, .environment = {{"FUELSWAP_PAUSE_SECONDS", "0"}}});
      EXPECT_EQ(run.wait(), 2);
      EXPECT_EQ(ws.read("err.txt"), program + ": " + file +
                                        ": cannot open for reading: Too many open files (the run ran out of open "
                                        "files: ulimit -n allows " +
                                        std::to_string(limit) +
                                        " at once; raise it, to 1024 say, and run again; nothing is wrong with the "
                                        "working directory)\n");
    }
  }
}

// Out of memory (`ulimit -v`): a thread that cannot be started and an
// allocation that fails each say so, with the limit, instead of "internal
// error". (An address sanitizer cannot run under such a limit.)
TEST(GhgtallyLimits, OutOfMemorySaysSo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit allows";
#else
  temp_workspace ws(false);
  ws.copy_from(testsupport::example_dir());
  const rlim_t limit = rlim_t{64} << 20;
  {
    child_process run("ghguncertainty", ws.root(), ws.root() / "err.txt",
                      {.args = {"--threads", "64", "--draws", "100"}, .memory_limit = limit});
    EXPECT_EQ(run.wait(), 2);
    const std::string err = ws.read("err.txt");
    EXPECT_TRUE(err.starts_with("ghguncertainty: cannot start a thread: Resource temporarily unavailable (the run "
                                "ran out of memory for threads, or of threads: ulimit -v allows 64 MiB, ulimit -u "))
        << err;
    EXPECT_TRUE(err.ends_with(" processes and threads; raise the limit, or ask for fewer threads (--threads), and run "
                              "again; nothing is wrong with the working directory)\n"))
        << err;
  }
  {
    child_process run("ghguncertainty", ws.root(), ws.root() / "err.txt",
                      {.args = {"--threads", "1", "--draws", "1000000"}, .memory_limit = limit});
    EXPECT_EQ(run.wait(), 2);
    EXPECT_EQ(ws.read("err.txt"),
              "ghguncertainty: the run ran out of memory (ulimit -v allows 64 MiB; raise it, or free memory, and run "
              "again; nothing is wrong with the working directory)\n");
  }
#endif
}

// Killed (SIGKILL) at random moments of a real run: no handler runs, so the
// files hold what the writes left. Every stage file holds whole records, but
// in the one case no writer can close: a kill while the kernel copies the
// first part of a record that spans two pages ends the file at that page
// boundary. A writer that put records out field by field, or in pieces of
// bytes that are not whole records, fails here at once.
TEST(GhgtallyLimits, AKilledRunLeavesWholeRecordsButAtAPageBoundary) {
  temp_workspace ws(false);
  ghgtest::write_mini_workspace(ws, ghgtest::many_long_subprojects());
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::mt19937 random(20261230);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int killed = 0;
  int cut_at_a_page = 0;
  for (int round = 0; round < 25 && std::chrono::steady_clock::now() < deadline; ++round) {
    child_process run("ghgtally", ws.root(), ws.root() / "err.txt");
    while (!ws.exists("Pr/xxxxxxxxtotl_100.txt")) std::this_thread::sleep_for(std::chrono::microseconds(200));
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 120000));
    run.send(SIGKILL);
    if (run.wait() == 128 + SIGKILL) ++killed;
    EXPECT_EQ(ws.read("err.txt"), "");
    for (const auto& e : fs::directory_iterator(ws.root() / "Pr")) {
      const std::string name = e.path().filename().string();
      if (name.find("prod") != std::string::npos) continue;
      const std::string content = temp_workspace::read_file(e.path());
      if (content.size() % stage_record == 0 && (content.empty() || content.back() == '\n')) continue;
      ++cut_at_a_page;
      EXPECT_EQ(content.size() % page, 0u) << name << " round " << round << ": " << content.size() << " bytes";
    }
    if (::testing::Test::HasFailure()) break;
    for (const auto& e : fs::directory_iterator(ws.root() / "Pr"))
      if (e.path().filename().string().find("prod") == std::string::npos) fs::remove(e.path());
  }
  EXPECT_GT(killed, 0);
  ::testing::Test::RecordProperty("stage_files_cut_at_a_page", cut_at_a_page);
}

// A record is read whole into memory: a file with no line feed is refused
// after a few MiB instead of growing the memory of the run without bound.
struct long_record_case {
  const char* name;
  std::function<void(const temp_workspace&)> make;
  const char* message;  // without "ghgtally: "
};

void PrintTo(const long_record_case& c, std::ostream* os) { *os << c.name; }

const long_record_case long_records[] = {
    {"ProductionOfFiveMegabytesWithoutALineFeed",
     [](auto& ws) { ws.write("Pr/xxxxxxxxprod_a.txt", std::string(5u << 20, '1')); },
     "Pr/xxxxxxxxprod_a.txt: record 1: the record is far too long: no line feed in its first 4 MiB (is it a text "
     "file?)"},
    {"YearCountsAfterTheirFirstLine",
     [](auto& ws) { ws.write("Processing/numyears.txt", "  2\n" + std::string(6u << 20, ' ')); },
     "Processing/numyears.txt: record 2: the record is far too long: no line feed in its first 4 MiB (is it a "
     "text file?)"},
};

class GhgtallyLongRecord : public ::testing::TestWithParam<long_record_case> {};

TEST_P(GhgtallyLongRecord, EndsTheRunNamingTheFileAndRecord) {
  const long_record_case& c = GetParam();
  temp_workspace ws(false);
  ghgtest::write_mini_workspace(ws, ghgtest::subprojects_a_and_b(2));
  c.make(ws);
  const auto r = testsupport::run_program("ghgtally", ws.root());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, std::string("ghgtally: ") + c.message + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, GhgtallyLongRecord, ::testing::ValuesIn(long_records),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
