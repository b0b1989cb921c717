#pragma once
// A file size limit for the length of a scope, standing in for a disk that
// fills up: a write past it fails with EFBIG ("File too large") instead of
// raising SIGXFSZ. The old limit and signal handling come back at the end.

#include <csignal>
#include <stdexcept>
#include <sys/resource.h>

namespace testsupport {

class file_size_limit {
 public:
  explicit file_size_limit(rlim_t bytes) {
    if (::getrlimit(RLIMIT_FSIZE, &old_) != 0) throw std::runtime_error("getrlimit failed");
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_;
    small.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) throw std::runtime_error("setrlimit failed");
  }
  file_size_limit(const file_size_limit&) = delete;
  file_size_limit& operator=(const file_size_limit&) = delete;
  ~file_size_limit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

}  // namespace testsupport
