#include "watched_run.hpp"

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "ghguncertainty/progress.hpp"

namespace ghgmodel {
namespace {

namespace py = pybind11;
using steady = std::chrono::steady_clock;

// The run's thread and what it leaves; the destructor stops and joins it
// (without the GIL, which the run's end does not need), whatever made the
// caller leave.
class run_thread {
 public:
  explicit run_thread(const uncertainty_run& plan) {
    counter_.total = plan.work();
    thread_ = std::thread([this, &plan] {
      sigset_t all;
      sigfillset(&all);
      ::pthread_sigmask(SIG_BLOCK, &all, nullptr);  // signals stay with Python's main thread
      try {
        result_ = plan.draw(&counter_);
      } catch (...) {
        failure_ = std::current_exception();
      }
      const std::lock_guard<std::mutex> hold(lock_);
      finished_ = true;
      changed_.notify_all();
    });
  }
  run_thread(const run_thread&) = delete;
  run_thread& operator=(const run_thread&) = delete;
  ~run_thread() {
    if (!thread_.joinable()) return;
    counter_.stop = true;
    try {
      const py::gil_scoped_release unlocked;
      thread_.join();
    } catch (...) {
      // join fails only for a thread that is not joinable, which was
      // checked: nothing is left to do here (std::thread would end the
      // process if it were still running).
    }
  }

  // Waits up to `wait` without the GIL; whether the run has ended.
  bool wait_for(steady::duration wait) {
    const py::gil_scoped_release unlocked;
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, wait, [this] { return finished_; });
  }

  const ghguncertainty::progress_counter& counter() const { return counter_; }

  // Once the run has ended: its result, or what it threw.
  ghguncertainty::monte_carlo_result take() {
    {
      const py::gil_scoped_release unlocked;
      thread_.join();
    }
    if (failure_) std::rethrow_exception(failure_);
    return std::move(*result_);
  }

 private:
  ghguncertainty::progress_counter counter_;
  std::optional<ghguncertainty::monte_carlo_result> result_;
  std::exception_ptr failure_;
  std::mutex lock_;
  std::condition_variable changed_;
  bool finished_ = false;
  std::thread thread_;
};

void report_progress(const py::object& report, const ghguncertainty::progress_counter& counter, steady::time_point start) {
  const std::uint64_t done = counter.done.load();
  const std::chrono::duration<double> elapsed = steady::now() - start;
  report(done, counter.total, ghguncertainty::progress_line(done, counter.total, elapsed.count()));
}

}  // namespace

ghguncertainty::monte_carlo_result draw_watched(const uncertainty_run& plan, const py::object& report) {
  const steady::time_point start = steady::now();
  steady::time_point reported = start;
  run_thread run(plan);
  while (!run.wait_for(std::chrono::milliseconds(100))) {
    // Python's handler only marks the signal; this runs it (KeyboardInterrupt
    // for SIGINT), and run's destructor stops the draws before it is raised.
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    if (!report.is_none() && steady::now() - reported >= std::chrono::milliseconds(500)) {
      report_progress(report, run.counter(), start);
      reported = steady::now();
    }
  }
  ghguncertainty::monte_carlo_result result = run.take();
  if (!report.is_none()) report_progress(report, run.counter(), start);
  return result;
}

}  // namespace ghgmodel
