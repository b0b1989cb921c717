// The progress bar.

#include "ghguncertainty/progress.hpp"

#include <algorithm>
#include <cmath>
#include <new>

#include "modelio/write_all.hpp"

namespace ghguncertainty {
namespace {

constexpr int bar_width = 24;
constexpr auto repaint = std::chrono::milliseconds(200);
constexpr int plain_every = 25;  // repaints: a plain line every 5 seconds

std::string clock_text(double seconds) {
  const auto s = static_cast<long>(std::lround(std::max(seconds, 0.0)));
  std::string minutes = std::to_string(s / 60);
  std::string rest = std::to_string(s % 60);
  if (rest.size() < 2) rest.insert(0, "0");
  return minutes + ":" + rest;
}

}  // namespace

std::string progress_line(std::uint64_t done, std::uint64_t total, double elapsed_seconds, bool writing) {
  const double part = total == 0 ? 1.0 : std::min(1.0, static_cast<double>(done) / static_cast<double>(total));
  const int filled = static_cast<int>(part * bar_width);
  std::string line = "ghguncertainty: [";
  line.append(static_cast<std::size_t>(filled), '#');
  line.append(static_cast<std::size_t>(bar_width - filled), ' ');
  line += "] ";
  std::string percent = std::to_string(static_cast<int>(part * 100.0));
  line.append(3 - std::min<std::size_t>(3, percent.size()), ' ');
  line += percent + " %  ";
  if (writing) return line + "writing the results";
  if (done == 0) return line + "-:-- left";
  return line + clock_text(elapsed_seconds * (1.0 - part) / part) + " left";
}

progress_bar::progress_bar(const progress_counter& counter, int fd, bool terminal)
    : counter_(counter), fd_(fd), terminal_(terminal), start_(std::chrono::steady_clock::now()), painter_([this] {
        while (!stop_.load()) {
          show();
          std::this_thread::sleep_for(repaint);
        }
      }) {}

progress_bar::~progress_bar() {
  stop_ = true;
  painter_.join();
  shown_ = 0;
  show();
  if (terminal_) modelio::write_all(fd_, "\n");
}

// Out of memory for its line, the bar skips a repaint: it must not end the
// run from its own thread, and the run says itself what ran out.
void progress_bar::show() noexcept {
  try {
    paint();
  } catch (const std::bad_alloc&) {
  }
}

void progress_bar::paint() {
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
  const std::string line = progress_line(counter_.done.load(), counter_.total, elapsed.count(), counter_.writing.load());
  if (terminal_) {
    // Back to the line's start and clear it, then the line.
    modelio::write_all(fd_, "\r\x1b[K" + line);
  } else if (shown_++ % plain_every == 0) {
    modelio::write_all(fd_, line + "\n");
  }
}

}  // namespace ghguncertainty
