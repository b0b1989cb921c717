#include "ghguncertainty/parallel.hpp"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <condition_variable>
#include <cstdint>

namespace ghguncertainty {
namespace {

// Threads started once and handed each call's loop: starting fourteen
// threads for each of the few hundred steps of a run cost more system time
// than the steps' own work on a machine of many cores.
class kept_threads {
 public:
  ~kept_threads() {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      closing_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  // False when another call has them.
  bool try_run(unsigned used, const std::function<void(unsigned)>& loop) {
    std::unique_lock<std::mutex> hold(lock_, std::try_to_lock);
    if (!hold.owns_lock() || busy_) return false;
    busy_ = true;
    try {
      while (threads_.size() + 1 < used) threads_.emplace_back([this, w = threads_.size() + 1] { serve(static_cast<unsigned>(w)); });
    } catch (...) {
      busy_ = false;
      throw;
    }
    loop_ = &loop;
    used_ = used;
    running_ = used - 1;
    ++generation_;
    hold.unlock();
    wake_.notify_all();
    loop(0);
    hold.lock();
    done_.wait(hold, [&] { return running_ == 0; });
    loop_ = nullptr;
    busy_ = false;
    return true;
  }

 private:
  void serve(unsigned worker) {
    sigset_t all;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, nullptr);  // signals stay with the threads that handle them
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      wake_.wait(hold, [&] { return closing_ || generation_ != seen; });
      if (closing_) return;
      seen = generation_;
      if (worker >= used_) continue;
      const std::function<void(unsigned)>& loop = *loop_;
      hold.unlock();
      loop(worker);
      hold.lock();
      if (--running_ == 0) done_.notify_one();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::thread> threads_;
  const std::function<void(unsigned)>* loop_ = nullptr;
  std::uint64_t generation_ = 0;
  unsigned used_ = 0;
  unsigned running_ = 0;
  bool busy_ = false;
  bool closing_ = false;
};

}  // namespace

void run_on_threads(unsigned used, const std::function<void(unsigned)>& loop) {
  if (used <= 1) {
    loop(0);
    return;
  }
  static kept_threads kept;
  if (kept.try_run(used, loop)) return;
  std::vector<std::thread> helpers;
  helpers.reserve(used - 1);
  try {
    for (unsigned w = 1; w < used; ++w) helpers.emplace_back(loop, w);
  } catch (...) {
    for (std::thread& t : helpers) t.join();
    throw;
  }
  loop(0);
  for (std::thread& t : helpers) t.join();
}

// The cores this process may run on (taskset, cgroups' cpusets), else all.
unsigned thread_count(unsigned asked) noexcept {
  if (asked > 0) return asked;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int n = CPU_COUNT(&allowed);
    if (n > 0) return static_cast<unsigned>(n);
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? cores : 1;
}

}  // namespace ghguncertainty
