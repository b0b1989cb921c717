#pragma once
// A progress bar on standard error while the draws run and are summarized,
// redrawn a few times a second on one line:
//   ghguncertainty: [#########               ]  37 %  0:41 left
//   ghguncertainty: [########################] 100 %  writing the results
// and ended with a line break when the run ends or fails. On a descriptor
// that is not a terminal (a log file) it writes one plain line every few
// seconds instead.

#include <chrono>
#include <string>
#include <thread>

#include "ghguncertainty/monte_carlo.hpp"

namespace ghguncertainty {

// The bar's line for `done` of `total` after `elapsed` seconds (no line end):
//   progress_line(1, 4, 10.0) -> "ghguncertainty: [######                  ]  25 %  0:30 left"
// With `writing`, the line ends "writing the results" instead of the time left.
std::string progress_line(std::uint64_t done, std::uint64_t total, double elapsed_seconds, bool writing = false);

class progress_bar {
 public:
  // Shows the counter's progress on descriptor `fd` until destroyed.
  progress_bar(const progress_counter& counter, int fd, bool terminal);
  progress_bar(const progress_bar&) = delete;
  progress_bar& operator=(const progress_bar&) = delete;
  ~progress_bar();

 private:
  void show() noexcept;
  void paint();

  const progress_counter& counter_;
  int fd_;
  bool terminal_;
  int shown_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::atomic<bool> stop_{false};
  std::thread painter_;
};

}  // namespace ghguncertainty
