#pragma once
// Files of fixed-column records. A file is opened "old" to be read or
// "unknown" to be written, then read only or written only, then closed.
//
// "unknown" opens for writing at the start without removing anything: the
// file is emptied when its first record is written (or begin_writing says
// so), so a file closed with no record written keeps its old content, and a
// file never holds an earlier run's records beside this run's. A first
// record that cannot be written (a full disk, a file size limit) leaves the
// file empty. The first record is written at once, later ones are buffered
// and reach the file at close at the latest; a write that fails then is a
// failure like any other, and a record that reached the file only in part is
// cut off, so the file ends with its last whole record. Each write holds
// whole records and crosses no page boundary inside a record but its first
// (see next_write), so that even a SIGKILL, which no handler sees, leaves
// whole records, but for a kill within the fraction of a microsecond the
// kernel spends on such a first record. A file is open at most once at a
// time, judged by its identity on disk (device and inode), not by the
// spelling of its name.
//
// A record is read whole into memory, so a record longer than
// max_record_length (a file with no line feeds) is
// a failure rather than memory without bound. A failed write names, besides
// its own record, how many records each other output file open at that
// moment holds, after writing out what they had buffered. An output file
// ends with a whole record also when the run is interrupted (interruption.hpp).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "modelio/interruption.hpp"

namespace modelio {

// The longest record read: far beyond any record of the working directory,
// whose layouts read fewer than 100 columns.
inline constexpr std::size_t max_record_length = 4u << 20;

enum class file_status : std::uint8_t {
  old_file,     // "old"
  unknown_file  // "unknown"
};

class record_file {
 public:
  record_file() = default;
  record_file(record_file&& other) noexcept;
  record_file& operator=(record_file&& other) noexcept;
  record_file(const record_file&) = delete;
  record_file& operator=(const record_file&) = delete;
  // A file still open at the end of a run, normal or failed, is closed with
  // its written records in place; a failure here cannot be reported anymore.
  ~record_file();

  bool is_open() const noexcept { return fd_ >= 0; }
  const std::string& name() const noexcept { return name_; }
  file_status status() const noexcept { return status_; }
  // Records read or written so far.
  long records() const noexcept { return records_; }

  // Reading: the next record without its line ending (a carriage return
  // directly before the line feed is dropped; one that ends a last line
  // without a line feed stays in the record), or false at the end of the
  // file. The view stays valid until the next call.
  bool next_record(std::string_view& record);

  // Writing: empties the file now, as its first record would; nothing once
  // writing has begun. For files whose old content should go together.
  void begin_writing();
  // Appends `record` and a line feed. The first record written cuts the file
  // after it.
  void append_record(std::string_view record);
  // The same for a record built in place: `fill` receives the `width`
  // characters to write, the line feed follows them.
  template <class Fill>
  void append_record(std::size_t width, Fill&& fill) {
    fill(start_record(width));
    finish_record();
  }

  // Writes what is buffered; a failure is a model_error.
  void flush();
  // Flushes and closes; a failure is a model_error.
  void close();

 private:
  friend record_file open_file(std::string_view name, file_status status);
  void release() noexcept;
  bool fill();
  char* start_record(std::size_t width);
  void finish_record();
  // Writes the buffer; gives 0 or the errno of a failed write, after cutting
  // the file back to its last whole record.
  int write_buffer() noexcept;
  // How many bytes of the buffer, from `from` up to `end`, the next write
  // takes when it starts at offset `at` of the file: whole records only.
  std::size_t next_write(std::size_t from, std::size_t end, off_t at) const noexcept;
  [[noreturn]] void fail_write(int error_number);
  // Tells the interruption handler how many bytes of whole records the file holds.
  void note_whole_records() noexcept;

  int fd_ = -1;
  file_status status_ = file_status::old_file;
  bool regular_ = false;
  bool at_end_ = false;
  bool begun_ = false;  // write: the file has been emptied for this run's records
  dev_t device_ = 0;
  ino_t inode_ = 0;
  long records_ = 0;
  long flushed_records_ = 0;
  std::string name_;
  std::string buffer_;             // read: bytes from the file; write: room for records not yet written
  std::size_t start_ = 0;          // read: first byte not yet taken
  std::size_t used_ = 0;           // write: bytes of that room holding records
  std::size_t bytes_written_ = 0;  // write: bytes that reached the file since its first record
  output_guard guard_;             // write: this file in the interruption handler's table
};

// What a file that is not a regular file is, for messages: "a FIFO",
// "a character device", ...
std::string_view file_kind_text(mode_t mode) noexcept;

// Opens `name` (a path relative to the working directory; a text's trailing
// blanks are not part of it). Fails with a model_error naming the file and the
// operating system's reason, or when the file is open already. Only a regular
// file is opened, and without waiting: a FIFO, a device or a socket is refused
//   Onsite/onem_b.txt: cannot open for reading: it is a FIFO, not a regular file
record_file open_file(std::string_view name, file_status status);

// Ends the connection; every record written is in the file afterwards.
void close_file(record_file& file);

}  // namespace modelio
