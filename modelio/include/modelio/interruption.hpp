#pragma once
// What a run does when it is stopped from outside. SIGXFSZ (a file size
// limit) is ignored, so that the write fails with "File too large" and takes
// the normal error path. SIGINT, SIGTERM and SIGHUP cut every output file
// open at that moment back to its last whole record, write one line on
// standard error, and end the process as the signal would have.
//
// The handler may only use what is safe in a signal handler, so the record
// layer keeps a fixed-size table of its open output descriptors and the
// length of their whole records, updated after every write.

#include <sys/types.h>

#include <string_view>

namespace modelio {

// Installs the handlers; `program` starts the line on standard error.
void handle_interruptions(std::string_view program);

// An output descriptor known to the handler. `whole_length` is -1 while the
// file still holds what it held before the run (nothing is cut then), and
// otherwise the bytes of whole records it holds. A table that is full leaves
// a file unguarded (more outputs are open at once than any program uses).
class output_guard {
 public:
  output_guard() = default;
  explicit output_guard(int fd) noexcept;
  output_guard(output_guard&& other) noexcept;
  output_guard& operator=(output_guard&& other) noexcept;
  output_guard(const output_guard&) = delete;
  output_guard& operator=(const output_guard&) = delete;
  ~output_guard();

  void set_whole_length(off_t bytes) noexcept;
  void release() noexcept;

 private:
  int slot_ = -1;
};

}  // namespace modelio
