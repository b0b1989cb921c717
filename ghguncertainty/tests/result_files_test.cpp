// The result files' text is formed on several threads, a few sub-projects
// ahead of the one being written: the same bytes, in file order, for any
// number of threads; every write on the calling thread; and a failing write
// ends the file there.

#include <gtest/gtest.h>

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

namespace {

using namespace ghguncertainty;

struct written {
  std::string text;
  std::size_t calls = 0;
  bool off_thread = false;
};

TEST(ResultFiles, TheSameBytesInFileOrderForAnyThreads) {
  ghguncertainty_test::example_inputs example = ghguncertainty_test::read_example_inputs();
  workspace_inputs& in = example.in;
  const std::vector<group>& groups = example.groups;
  // More sub-projects than are formed ahead at any thread count below; their
  // numbers in the rows show any out of order.
  const std::vector<subproject_inputs> three = in.subprojects;
  while (in.subprojects.size() < 37) in.subprojects.push_back(three[in.subprojects.size() % three.size()]);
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

}  // namespace
