// A run registers no destructor of a thread_local object. The C library
// allocates a record for each such registration when a thread first uses
// the object, and ends the whole process when that allocation fails
// ("failed to register TLS destructor: out of memory"), so that a run
// short of memory aborted from a worker thread instead of saying what ran
// out. The registrations are counted here by standing in for the C
// library's function (which the C++ runtime calls for each) in this test
// program, in a process of its own, so that the threads are new.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "ghguncertainty/monte_carlo.hpp"
#include "ghguncertainty/result_files.hpp"
#include "example_inputs.hpp"

namespace {

std::atomic<int> registrations{0};

using register_function = int (*)(void (*)(void*), void*, void*);

}  // namespace

// The C library's own name, which this test stands in for (hence reserved).
extern "C" int __cxa_thread_atexit_impl(void (*destructor)(void*), void* object,  // NOLINT(bugprone-reserved-identifier)
                                        void* dso);
extern "C" int __cxa_thread_atexit_impl(void (*destructor)(void*), void* object,  // NOLINT(bugprone-reserved-identifier)
                                        void* dso) {
  registrations.fetch_add(1);
  static const auto next = reinterpret_cast<register_function>(::dlsym(RTLD_NEXT, "__cxa_thread_atexit_impl"));
  return next(destructor, object, dso);
}

namespace {

using namespace ghguncertainty;

// The draws, their summaries and the result files' rows on many threads,
// then the count of registrations as the exit status.
[[noreturn]] void run_and_exit_with_registrations() {
  const ghguncertainty_test::example_inputs example = ghguncertainty_test::read_example_inputs();
  registrations = 0;
  run_settings s;
  s.draws = 3000;
  s.threads = 12;
  s.years_per_chunk = 8;
  const monte_carlo_result r = run_monte_carlo(example.in, example.groups, s);
  std::string rows;
  uncertainty_csv(
      example.in, r, [&](std::string_view piece) { rows += piece; }, s.threads);
  rows += trend_csv(example.in, r, s.threads);
  const int seen = registrations.load();
  std::fprintf(stderr, "%d registrations over %zu bytes of rows\n", seen, rows.size());
  std::_Exit(seen == 0 ? 0 : 1);
}

TEST(ThreadExit, ARunRegistersNoThreadLocalDestructor) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(run_and_exit_with_registrations(), ::testing::ExitedWithCode(0), "^0 registrations");
}

}  // namespace
