// The result files' text is formed on several threads, a few sub-projects
// ahead of the one being written: the same bytes, in file order, for any
// number of threads; every write on the calling thread; and a failing write
// ends the file there. Written ahead while the run goes on, the same files;
// a run that ends before them leaves none.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ghguncertainty/groups.hpp"
#include "ghguncertainty/inputs.hpp"
#include "ghguncertainty/monte_carlo.hpp"
#include "ghguncertainty/result_files.hpp"
#include "example_inputs.hpp"
#include "modelio/error.hpp"
#include "modelio/file_system.hpp"
#include "temp_workspace.hpp"

namespace {

using namespace ghguncertainty;

using testsupport::names_in;

// The example's inputs with 37 sub-projects: more than are formed ahead at
// any thread count below; their numbers in the rows show any out of order.
ghguncertainty_test::example_inputs padded_example() {
  ghguncertainty_test::example_inputs example = ghguncertainty_test::read_example_inputs();
  const std::vector<subproject_inputs> three = example.in.subprojects;
  while (example.in.subprojects.size() < 37)
    example.in.subprojects.push_back(three[example.in.subprojects.size() % three.size()]);
  return example;
}

struct written {
  std::string text;
  std::size_t calls = 0;
  bool off_thread = false;
};

TEST(ResultFiles, TheSameBytesInFileOrderForAnyThreads) {
  const ghguncertainty_test::example_inputs example = padded_example();
  const workspace_inputs& in = example.in;
  const std::vector<group>& groups = example.groups;
  run_settings s;
  s.draws = 5;
  s.threads = 3;
  const monte_carlo_result r = run_monte_carlo(in, groups, s);

  const auto files = [&](unsigned threads) {
    written w;
    const std::thread::id caller = std::this_thread::get_id();
    const auto write = [&](std::string_view piece) {
      w.text += piece;
      ++w.calls;
      if (std::this_thread::get_id() != caller) w.off_thread = true;
    };
    uncertainty_csv(in, r, write, threads);
    w.text += "--\n";
    trend_csv(in, r, write, threads);
    return w;
  };
  const written one = files(1);
  ASSERT_NE(one.text.find("\n37,"), std::string::npos);
  for (const unsigned threads : {2u, 3u, 8u, 15u, 40u}) {
    SCOPED_TRACE(threads);
    const written w = files(threads);
    EXPECT_FALSE(w.off_thread);
    EXPECT_EQ(w.calls, one.calls);
    EXPECT_TRUE(w.text == one.text);
  }
  EXPECT_EQ(trend_csv(in, r, 4), one.text.substr(one.text.find("--\n") + 3));

  // A write that fails is the last: its error comes out, nothing after it is written.
  for (const unsigned threads : {1u, 4u, 15u}) {
    SCOPED_TRACE(threads);
    std::size_t calls = 0;
    const auto failing = [&](std::string_view) {
      if (++calls == 5) throw std::runtime_error("disk full");
    };
    EXPECT_THROW(uncertainty_csv(in, r, failing, threads), std::runtime_error);
    EXPECT_EQ(calls, 5u);
  }
}

// Wherever the writer's thread has got to when the run ends (anything from
// none of the sub-projects to all of them, so each case is run a few times),
// the files are those written all at the end. A run that ends without them
// (a failure, an interruption) leaves the old files and no temporary.
TEST(ResultWriter, WrittenAheadTheSameFilesAndNoneLeftWhenTheRunEnds) {
  const ghguncertainty_test::example_inputs example = padded_example();
  const workspace_inputs& in = example.in;
  const std::vector<group>& groups = example.groups;
  testsupport::temp_workspace ws;  // entered: the files go to its Report/
  run_settings s;
  s.draws = 3;
  s.threads = 2;
  const auto files = [&] {
    return std::vector<std::string>{ws.read("Report/uncertainty.csv"), ws.read("Report/uncertainty-drivers.csv"),
                                    ws.read("Report/uncertainty-trend.csv"),
                                    ws.read("Report/uncertainty-inventory.csv")};
  };
  write_result_files(in, groups, run_monte_carlo(in, groups, s), 1);
  const std::vector<std::string> at_the_end = files();
  ASSERT_NE(at_the_end[0].find("\n37,"), std::string::npos);
  const std::vector<std::string> names = names_in(ws.root() / "Report");
  for (const unsigned threads : {1u, 2u, 7u}) {
    for (int again = 0; again < 5; ++again) {
      SCOPED_TRACE(std::to_string(threads) + " threads, time " + std::to_string(again));
      ws.write("Report/uncertainty.csv", "old");
      result_writer writer(in, s.draws, true);
      s.threads = threads;
      // Every other time the writer may thin out what it has written.
      const bool releasing = again % 2 == 1;
      monte_carlo_result r;
      run_monte_carlo(in, groups, {}, s, nullptr, r, [&](const subproject_result& x) {
        if (releasing) writer.subproject_done_releasing(r.subprojects[static_cast<std::size_t>(&x - r.subprojects.data())]);
        else writer.subproject_done(x);
      });
      // Once with time for the writer to write every sub-project's rows.
      if (again <= 1) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      writer.finish(groups, r, threads);
      EXPECT_TRUE(files() == at_the_end);
      EXPECT_EQ(names_in(ws.root() / "Report"), names);
      if (again == 1) {
        // All written ahead: every sub-project thinned out, the last trend year kept.
        for (const subproject_result& sub : r.subprojects) {
          EXPECT_EQ(sub.stages[0].years.capacity(), 0u);
          EXPECT_LE(sub.trend[3].size(), 1u);
        }
      }
    }
  }
  // Whatever stands at a file's name is replaced, a FIFO too, without
  // waiting on it.
  ASSERT_EQ(::unlink("Report/uncertainty-trend.csv"), 0);
  ASSERT_EQ(::mkfifo("Report/uncertainty-trend.csv", 0644), 0);
  {
    result_writer writer(in, s.draws, true);
    const monte_carlo_result r =
        run_monte_carlo(in, groups, {}, s, nullptr, [&](const subproject_result& x) { writer.subproject_done(x); });
    writer.finish(groups, r, 2);
  }
  EXPECT_TRUE(files() == at_the_end);

  ws.write("Report/uncertainty.csv", "old");
  {
    const monte_carlo_result r = run_monte_carlo(in, groups, s);
    result_writer writer(in, s.draws, true);
    for (std::size_t k = 0; k < 20; ++k) writer.subproject_done(r.subprojects[k]);
  }
  EXPECT_EQ(ws.read("Report/uncertainty.csv"), "old");
  EXPECT_EQ(names_in(ws.root() / "Report"), names);
}

// A write of the writer's own that fails (a full disk) is the run's
// failure, told by the next sub-project handed to it, or else by `finish`,
// even when the writes after it would go through; and a run that ends in an
// exception with the writer behind leaves the old files. Enough sub-projects
// for the writer's first write of 1 MiB.
std::atomic<int> large_writes{0};
ssize_t failing_once(int fd, const void* buffer, std::size_t count) {
  if (count >= (std::size_t{1} << 20) && large_writes.fetch_add(1) == 0) {
    errno = ENOSPC;
    return -1;
  }
  return ::write(fd, buffer, count);
}

TEST(ResultWriter, AFailedWriteOfTheWritersIsTheRunsFailure) {
  ghguncertainty_test::example_inputs example = padded_example();
  workspace_inputs& in = example.in;
  const std::vector<group>& groups = example.groups;
  const std::vector<subproject_inputs> three(in.subprojects.begin(), in.subprojects.begin() + 3);
  while (in.subprojects.size() < 150) in.subprojects.push_back(three[in.subprojects.size() % 3]);
  testsupport::temp_workspace ws;
  ws.write("Report/uncertainty.csv", "old");
  const std::vector<std::string> names = names_in(ws.root() / "Report");
  run_settings s;
  s.draws = 2;
  s.threads = 2;
  const monte_carlo_result r = run_monte_carlo(in, groups, s);
  const modelio::file_system_calls saved = modelio::file_system;
  const std::string full = "Report/uncertainty.csv: cannot write: " + modelio::system_reason(ENOSPC);
  for (const bool told_by_finish : {false, true}) {
    SCOPED_TRACE(told_by_finish ? "by finish" : "by the next sub-project");
    large_writes = 0;
    modelio::file_system.write = failing_once;
    std::string failure;
    bool finishing = false;
    try {
      result_writer writer(in, s.draws, true);
      std::size_t k = 0;
      for (; k < (told_by_finish ? r.subprojects.size() : 120); ++k) writer.subproject_done(r.subprojects[k]);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the writer has failed by now
      for (; k < r.subprojects.size(); ++k) writer.subproject_done(r.subprojects[k]);
      finishing = true;
      writer.finish(groups, r, 2);
    } catch (const modelio::model_error& e) {
      failure = e.what();
    }
    modelio::file_system = saved;
    EXPECT_EQ(finishing, told_by_finish);
    EXPECT_EQ(large_writes.load(), 1);  // nothing written after the failure
    EXPECT_EQ(failure, full);
    EXPECT_EQ(ws.read("Report/uncertainty.csv"), "old");
    EXPECT_EQ(names_in(ws.root() / "Report"), names);
  }

  // The run ends in an exception while the writer has sub-projects left:
  // the result it reads outlives it, and nothing is replaced.
  {
    monte_carlo_result mine;
    result_writer writer(in, s.draws, true);
    std::size_t handed = 0;
    EXPECT_THROW(run_monte_carlo(in, groups, {}, s, nullptr, mine,
                                 [&](const subproject_result& x) {
                                   writer.subproject_done(x);
                                   if (++handed == 100) throw std::runtime_error("stopped");
                                 }),
                 std::runtime_error);
  }
  EXPECT_EQ(ws.read("Report/uncertainty.csv"), "old");
  EXPECT_EQ(names_in(ws.root() / "Report"), names);
}

// The memory estimate of a run that keeps its draws covers what keeping
// them holds: the draws themselves and the array formed of them for
// --draws-out, without counting them twice over.
TEST(MemoryNeeded, KeptDrawsCountedAsTheyAreHeld) {
  const ghguncertainty_test::example_inputs example = ghguncertainty_test::read_example_inputs();
  const uncertainty_setup setup{example.groups, {}};
  run_settings s;
  s.draws = 64;
  s.threads = 2;
  const std::uint64_t without = memory_needed(example.in, setup, s);
  s.keep_draws = true;
  const std::uint64_t with = memory_needed(example.in, setup, s);
  const monte_carlo_result r = run_monte_carlo(example.in, example.groups, s);
  std::uint64_t held = 8 * r.all_year_draws.size() + draws_out_files(example.in, r).array.size();
  for (const subproject_result& sub : r.subprojects) held += 4 * sub.total_draws.size();
  // The .npy's header (128 bytes here) is no per-draw cost.
  EXPECT_GE(with - without + 128, held);
  EXPECT_LE(with - without, held + held / 20);
}

}  // namespace
