#pragma once
// What a run does when it is stopped from outside. SIGXFSZ (a file size
// limit) is ignored, so that the write fails with "File too large" and takes
// the normal error path. SIGINT, SIGTERM and SIGHUP cut every output file
// open at that moment back to its last whole record, remove the temporary
// files of a replacement under way, write one line on standard error, and end
// the process as the signal would have.
//
// A replacement of files under way is put back as far as it can be: each
// target already renamed over gets its old file back (or is removed when it
// had none), and a line on standard error names each one that could not be.
//
// The handler may only use what is safe in a signal handler, so the record
// layer keeps a fixed-size table of its open output descriptors and the
// length of their whole records, updated after every write, and the file
// replacement one of the paths of its temporaries and one of its targets.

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

// A file the run has made and that an interruption removes: a temporary not
// yet put in place. The path is kept as given, so a relative one is taken
// from the working directory (which a run does not change once it writes). A
// path longer than removal_path_room, or a full table, leaves the file
// unguarded.
inline constexpr std::size_t removal_path_room = 1024;
class removal_guard {
 public:
  removal_guard() = default;
  explicit removal_guard(std::string_view path) noexcept;
  removal_guard(removal_guard&& other) noexcept;
  removal_guard& operator=(removal_guard&& other) noexcept;
  removal_guard(const removal_guard&) = delete;
  removal_guard& operator=(const removal_guard&) = delete;
  ~removal_guard();

  // The file is no longer the run's to remove (renamed, or removed already).
  void release() noexcept;

 private:
  int slot_ = -1;
};

// A target of a replacement under way, for the handler to put back. The new
// file is known by its identity (device and inode); when the target is that
// file, the handler renames the old one, kept under `kept`, back over it, or
// removes it when there was no old one (`had_old` false); when it is not, the
// replacement has not reached it and the handler removes the kept name only.
// A target it cannot put back (the rename fails, or an old file had no kept
// name) gets a line on standard error:
//   ghgreport: Report/index.html: left new: its old file could not be put back (kept as Report/.index.html.old.4711.0)
// Paths and table as for removal_guard.
class restore_guard {
 public:
  restore_guard() = default;
  restore_guard(std::string_view target, std::string_view kept, bool had_old, const struct stat& new_file) noexcept;
  restore_guard(restore_guard&& other) noexcept;
  restore_guard& operator=(restore_guard&& other) noexcept;
  restore_guard(const restore_guard&) = delete;
  restore_guard& operator=(const restore_guard&) = delete;
  ~restore_guard();

  // The target is no longer the handler's to put back.
  void release() noexcept;

 private:
  int slot_ = -1;
};

}  // namespace modelio
