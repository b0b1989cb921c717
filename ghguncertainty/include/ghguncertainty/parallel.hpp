#pragma once
// Work spread over threads: [0, count) cut into pieces that the threads take
// in turn. What a piece computes must not depend on which thread takes it;
// the results then do not depend on the number of threads.
//
// The work run on the threads computes in memory only. It must not open or
// close record files nor touch modelio's process-wide state (the registry of
// open files, the tables the interruption handler reads, the file-system
// call table): none of it is made for more than one thread. Read and write
// files on the calling thread, before and after.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ghguncertainty {

// Thrown by work asked to stop from another thread (an embedding program's
// interruption), between two of its pieces.
struct run_stopped : std::exception {
  const char* what() const noexcept override { return "the run was stopped"; }
};

// Throws run_stopped once `stop` (when given) is set.
inline void stop_if_asked(const std::atomic<bool>* stop) {
  if (stop != nullptr && stop->load(std::memory_order_relaxed)) throw run_stopped();
}

// The threads to use: `asked`, or every core when 0.
unsigned thread_count(unsigned asked) noexcept;

// Calls loop(w) for w from 1 to used - 1 on threads kept from one call to
// the next (started when first needed, signals blocked on them) and loop(0)
// on the calling thread; returns once every call has returned. `loop` must
// not throw. A call while the kept threads are busy (from one of them, or
// from another thread) starts threads of its own.
void run_on_threads(unsigned used, const std::function<void(unsigned)>& loop);

// Calls work(worker, begin, end) for every piece, worker from 0 to threads - 1
// telling the calling thread's own scratch space. The first exception of any
// piece is raised again here once all threads have stopped.
template <class Work>
void for_each_piece(unsigned threads, std::size_t count, std::size_t piece, Work&& work) {
  if (count == 0) return;
  piece = std::max<std::size_t>(piece, 1);
  const std::size_t pieces = (count + piece - 1) / piece;
  const auto used = static_cast<unsigned>(std::min<std::size_t>(std::max(threads, 1u), pieces));
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::exception_ptr first_failure;
  std::mutex failure_lock;
  const auto loop = [&](unsigned worker) {
    try {
      for (;;) {
        if (stop.load(std::memory_order_relaxed)) return;
        const std::size_t p = next.fetch_add(1, std::memory_order_relaxed);
        if (p >= pieces) return;
        const std::size_t begin = p * piece;
        work(worker, begin, std::min(count, begin + piece));
      }
    } catch (...) {
      const std::lock_guard<std::mutex> hold(failure_lock);
      if (!first_failure) first_failure = std::current_exception();
      stop = true;
    }
  };
  run_on_threads(used, loop);
  if (first_failure) std::rethrow_exception(first_failure);
}

}  // namespace ghguncertainty
