#pragma once
// What a run does when it is stopped from outside. SIGXFSZ (a file size
// limit) is ignored, so that the write fails with "File too large" and takes
// the normal error path. SIGINT, SIGTERM and SIGHUP cut every output file
// open at that moment back to its last whole record, remove the temporary
// files of a replacement under way, write one line on standard error, and end
// the process as the signal would have.
//
// A replacement of files under way (modelio/replace_files.hpp) is all or
// none: before its last rename each target already renamed over gets its
// old file back (or is removed when it had none), after it every file is
// new; its temporaries go either way. A line on standard error names each
// target that could not be put back, and then those as they were:
//   ghgreport: ws/Report/stages.csv: left new: its old file could not be put back (kept as ws/Report/.stages.csv.ghgreport-4711-9b1e0d2c3a4f5867.old)
//   ghgreport: the other files are as they were: ws/Report/metrics.csv, ws/Report/index.html
//
// The handler may only use what is safe in a signal handler, so the record
// layer keeps a fixed-size table of its open output descriptors and the
// length of their whole records, updated after every write, and the file
// replacement its names in memory it took beforehand.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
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
