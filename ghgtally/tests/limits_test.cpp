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

#include "child_process.hpp"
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

// Interrupted at random moments of a real run (49 sub-projects of 999 years,
// a tenth of a second in all): every stage file still ends with a whole
// record, one line says so, and the run ends by the signal itself.
TEST(GhgtallyLimits, AnInterruptedRunLeavesWholeRecordsOnly) {
  temp_workspace ws(false);
  std::vector<ghgtest::subproject> subs;
  for (int k = 0; k < 49; ++k) {
    const std::string id = std::to_string(100 + k);
    subs.push_back({"On/" + id + ".txt", "Pr/xxxxxxxxprod_" + id + ".txt", 999});
  }
  ghgtest::write_mini_workspace(ws, subs);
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
  ghgtest::write_mini_workspace(ws, {{"On/a.txt", "Pr/xxxxxxxxprod_a.txt", 2}, {"On/b.txt", "Pr/xxxxxxxxprod_b.txt", 2}});
  c.make(ws);
  const auto r = testsupport::run_program("ghgtally", ws.root());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, std::string("ghgtally: ") + c.message + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, GhgtallyLongRecord, ::testing::ValuesIn(long_records),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
