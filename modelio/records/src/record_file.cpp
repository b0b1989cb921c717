// Record files on POSIX descriptors, with their own buffers, and the rule
// that a file is open at most once at a time.

#include "modelio/record_file.hpp"

#include <algorithm>
#include <cstddef>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "modelio/error.hpp"
#include "modelio/file_system.hpp"
#include "modelio/write_all.hpp"

namespace modelio {
namespace {

constexpr std::size_t read_chunk = std::size_t{64} * 1024;
constexpr std::size_t write_chunk = std::size_t{64} * 1024;

// The unit in which the kernel copies a write into a file: a write is cut
// by a SIGKILL only where it crosses from one page into the next.
const std::size_t page_size = [] {
  const long size = ::sysconf(_SC_PAGESIZE);
  return size > 0 ? static_cast<std::size_t>(size) : std::size_t{4096};
}();

// Identities (device, inode) of the files open now. Two spellings of one
// path, or a link to an open file, are the same open file: opening an output
// under another spelling of an open input would otherwise wipe that input.
std::vector<std::pair<dev_t, ino_t>>& open_identities() {
  static std::vector<std::pair<dev_t, ino_t>> identities;
  return identities;
}

void forget_identity(dev_t device, ino_t inode) {
  auto& ids = open_identities();
  const auto it = std::find(ids.begin(), ids.end(), std::make_pair(device, inode));
  if (it != ids.end()) ids.erase(it);
}

// The output files open now, so that a failed write can say how far the
// others got.
std::vector<record_file*>& open_outputs() {
  static std::vector<record_file*> outputs;
  return outputs;
}

void forget_output(const record_file* file) {
  auto& outputs = open_outputs();
  const auto it = std::find(outputs.begin(), outputs.end(), file);
  if (it != outputs.end()) outputs.erase(it);
}

std::string records_text(long n) {
  return n == 1 ? std::string("1 record") : std::to_string(n) + " records";
}

}  // namespace

record_file::record_file(record_file&& other) noexcept { *this = std::move(other); }

record_file& record_file::operator=(record_file&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
    status_ = other.status_;
    regular_ = other.regular_;
    at_end_ = other.at_end_;
    begun_ = other.begun_;
    device_ = other.device_;
    inode_ = other.inode_;
    records_ = other.records_;
    flushed_records_ = other.flushed_records_;
    name_ = std::move(other.name_);
    buffer_ = std::move(other.buffer_);
    start_ = other.start_;
    used_ = other.used_;
    bytes_written_ = other.bytes_written_;
    guard_ = std::move(other.guard_);
    if (fd_ >= 0 && status_ == file_status::unknown_file)
      std::replace(open_outputs().begin(), open_outputs().end(), &other, this);
  }
  return *this;
}

record_file::~record_file() { release(); }

void record_file::release() noexcept {
  if (fd_ < 0) return;
  // The end of a run closes what is still open; a failure here can no longer
  // be reported, but a line cut short is still cut back.
  if (status_ == file_status::unknown_file) write_buffer();
  // Out of the handler's table before the descriptor can be reused.
  guard_.release();
  forget_output(this);
  file_system.close(fd_);
  forget_identity(device_, inode_);
  fd_ = -1;
  buffer_.clear();
  used_ = 0;
}

std::string_view file_kind_text(mode_t mode) noexcept {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISDIR(mode)) return "a directory";
  return "not a regular file";
}

record_file open_file(std::string_view name, file_status status) {
  const std::string path(name);
  if (path.find('\0') != std::string::npos)
    fail({path}, "cannot open: the file name holds a NUL character");
  const bool reading = status == file_status::old_file;
  const std::string cannot_open = reading ? "cannot open for reading: " : "cannot open for writing: ";
  const auto refuse_kind = [&](mode_t mode) {
    fail({path}, cannot_open + "it is " + std::string(file_kind_text(mode)) + ", not a regular file");
  };
  // No O_TRUNC: an "unknown" open removes nothing; the first record written
  // does. O_NONBLOCK: a FIFO would hold the open (and every read) until
  // something opened its other end; what is no regular file is refused, and
  // for a regular file the flag is cleared again.
  const int flags = (reading ? O_RDONLY : (O_WRONLY | O_CREAT)) | O_CLOEXEC | O_NONBLOCK;
  const int fd = file_system.open(path.empty() ? "" : path.c_str(), flags, 0666);
  if (fd < 0) {
    const int e = errno;
    // A FIFO that nothing reads cannot be opened for writing without waiting.
    struct stat info {};
    if (e == ENXIO && ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) refuse_kind(info.st_mode);
    fail({path}, cannot_open + system_reason(e), e);
  }
  struct stat info {};
  if (file_system.fstat(fd, &info) != 0) {
    const int e = errno;
    file_system.close(fd);
    fail({path}, "cannot open: " + system_reason(e), e);
  }
  if (S_ISDIR(info.st_mode)) {
    file_system.close(fd);
    fail({path}, cannot_open + system_reason(EISDIR));
  }
  if (!S_ISREG(info.st_mode)) {
    file_system.close(fd);
    refuse_kind(info.st_mode);
  }
  if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    const int e = errno;
    file_system.close(fd);
    fail({path}, cannot_open + system_reason(e), e);
  }
  auto& ids = open_identities();
  if (std::find(ids.begin(), ids.end(), std::make_pair(info.st_dev, info.st_ino)) != ids.end()) {
    file_system.close(fd);
    fail({path}, "cannot open: the file is already open in this run");
  }
  ids.emplace_back(info.st_dev, info.st_ino);

  record_file file;
  file.fd_ = fd;
  file.status_ = status;
  file.regular_ = S_ISREG(info.st_mode);
  file.device_ = info.st_dev;
  file.inode_ = info.st_ino;
  file.name_ = path;
  // Reading grows the buffer as chunks arrive; writing fills a buffer of
  // fixed size in place (`used_` says how far).
  if (reading) {
    file.buffer_.reserve(read_chunk);
  } else {
    file.buffer_.resize(write_chunk);
    file.guard_ = output_guard(fd);
    open_outputs().push_back(&file);
  }
  return file;
}

bool record_file::fill() {
  // Keep the unread part, then append a chunk.
  if (start_ > 0) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  const std::size_t old_size = buffer_.size();
  buffer_.resize(old_size + read_chunk);
  ssize_t n;
  do {
    n = file_system.read(fd_, buffer_.data() + old_size, read_chunk);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    const int e = errno;
    buffer_.resize(old_size);
    fail({name_, records_ + 1}, "cannot read: " + system_reason(e), e);
  }
  buffer_.resize(old_size + static_cast<std::size_t>(n));
  if (n == 0) at_end_ = true;
  return n > 0;
}

bool record_file::next_record(std::string_view& record) {
  // Only a line feed ends a record: without a bound a file that has none
  // would be taken into memory whole, or without end from a device.
  const auto refuse_long_record = [&] {
    fail({name_, records_ + 1}, "the record is far too long: no line feed in its first " +
                                    std::to_string(max_record_length >> 20) + " MiB (is it a text file?)");
  };
  auto take = [&](std::size_t end, std::size_t next, bool line_feed) {
    if (end - start_ > max_record_length) refuse_long_record();
    if (line_feed && end > start_ && buffer_[end - 1] == '\r') --end;  // CR LF reads like LF
    record = std::string_view(buffer_).substr(start_, end - start_);
    start_ = next;
    ++records_;
    return true;
  };
  std::size_t scan_from = start_;
  while (true) {
    const std::size_t newline = buffer_.find('\n', scan_from);
    if (newline != std::string::npos) return take(newline, newline + 1, true);
    const std::size_t unread = buffer_.size() - start_;
    if (unread > max_record_length) refuse_long_record();
    if (at_end_ || !fill()) {
      if (start_ >= buffer_.size()) return false;
      // A last line without a line feed is still a record; a carriage
      // return there ends no line and stays part of it.
      return take(buffer_.size(), buffer_.size(), false);
    }
    scan_from = unread;  // fill() moved the unread part to the front
  }
}

void record_file::fail_write(int error_number) {
  std::string cause = "cannot write: " + system_reason(error_number);
  // The run ends here: the other output files get what they have buffered
  // now, and the message says how far each is complete, as they may differ.
  std::string others;
  for (record_file* other : open_outputs()) {
    if (other == this) continue;
    other->write_buffer();
    others += others.empty() ? "" : ", ";
    others += other->name_ + (other->records_ == 0 ? " none written" : " " + records_text(other->flushed_records_));
  }
  if (!others.empty()) cause += "; the other output files open hold " + others;
  fail({name_, flushed_records_ + 1}, std::move(cause), error_number);
}

void record_file::note_whole_records() noexcept {
  if (regular_) guard_.set_whole_length(static_cast<off_t>(bytes_written_));
}

std::size_t record_file::next_write(std::size_t from, std::size_t end, off_t at) const noexcept {
  const std::size_t left = end - from;
  if (!regular_) return left;
  // The kernel copies a write into the page cache one page (or larger
  // folio) at a time, and a SIGKILL ends the write between two of them: the
  // file then ends at a page boundary, in the middle of a record. So a write
  // never crosses a page boundary inside a record, except inside its first
  // record, where the part before the boundary is a few bytes copied in a
  // fraction of a microsecond: each write holds the records that end within
  // the page where it starts or, when its first record runs on into the next
  // page, that record and the records that end within that next page.
  const std::size_t room = page_size - static_cast<std::size_t>(at) % page_size;
  if (left <= room) return left;
  const char* begin = buffer_.data() + from;
  const auto upto = [&](const void* line_feed) {
    return static_cast<std::size_t>(static_cast<const char*>(line_feed) - begin) + 1;
  };
  if (std::memchr(begin, '\n', room) != nullptr) return upto(::memrchr(begin, '\n', room));
  if (const void* last = ::memrchr(begin, '\n', std::min(left, room + page_size)); last != nullptr) return upto(last);
  // A record longer than a page: it cannot help crossing one.
  const void* next = std::memchr(begin + room, '\n', left - room);
  return next == nullptr ? left : upto(next);
}

int record_file::write_buffer() noexcept {
  if (used_ == 0) return 0;
  const std::size_t size = std::exchange(used_, 0);
  std::size_t done = 0;
  int error_number = 0;
  while (done < size) {
    const std::size_t length = next_write(done, size, static_cast<off_t>(bytes_written_ + done));
    std::size_t reached = 0;
    error_number = write_all(fd_, {buffer_.data() + done, length}, &reached);
    done += reached;
    if (error_number != 0) break;
    // The handler of an interruption keeps everything written so far.
    if (regular_) guard_.set_whole_length(static_cast<off_t>(bytes_written_ + done));
  }
  if (error_number == 0) {
    bytes_written_ += size;
    flushed_records_ = records_;
    note_whole_records();
    return 0;
  }
  // Part of the buffer may have reached the file: keep its whole records,
  // cut a record that got only part of the way, and say which record failed.
  // The records left in the buffer are lost and are not tried again.
  const std::string_view reached(buffer_.data(), done);
  const std::size_t whole = reached.empty() ? 0 : reached.rfind('\n') + 1;  // npos + 1 is 0
  bytes_written_ += whole;
  flushed_records_ += static_cast<long>(std::count(reached.begin(), reached.begin() + static_cast<std::ptrdiff_t>(whole), '\n'));
  if (regular_ && whole != done) {
    const int ignored = file_system.ftruncate(fd_, static_cast<off_t>(bytes_written_));
    (void)ignored;
  }
  note_whole_records();
  return error_number;
}

void record_file::begin_writing() {
  if (begun_ || status_ != file_status::unknown_file) return;
  begun_ = true;
  if (!regular_) return;
  // Whatever the file held goes before the first record arrives.
  if (file_system.ftruncate(fd_, 0) != 0) fail_write(errno);
  note_whole_records();  // from now on an interruption cuts back to whole records
}

char* record_file::start_record(std::size_t width) {
  begin_writing();
  if (used_ + width + 1 > buffer_.size()) {
    flush();
    if (width + 1 > buffer_.size()) buffer_.resize(width + 1);
  }
  char* place = buffer_.data() + used_;
  place[width] = '\n';
  used_ += width + 1;
  ++records_;
  return place;
}

void record_file::append_record(std::string_view record) {
  char* place = start_record(record.size());
  std::copy(record.begin(), record.end(), place);
  finish_record();
}

void record_file::flush() {
  if (fd_ < 0 || status_ != file_status::unknown_file) return;
  if (const int error_number = write_buffer(); error_number != 0) fail_write(error_number);
}

void record_file::finish_record() {
  // The first record goes out at once: a file that cannot be written at all
  // (a full device, a file too large) ends the run at its first record, not
  // when it is closed. Later records wait for a full buffer or the close.
  if (records_ == 1 || used_ >= buffer_.size()) flush();
}

void record_file::close() {
  if (fd_ < 0) return;
  flush();
  guard_.release();
  forget_output(this);
  const int fd = std::exchange(fd_, -1);
  forget_identity(device_, inode_);
  if (file_system.close(fd) != 0 && status_ == file_status::unknown_file) {
    // Every record went out before the close: no record is to blame.
    const int error_number = errno;
    fail({name_}, "cannot close after writing " + records_text(flushed_records_) + ": " + system_reason(error_number) +
                      " (the file system may not have kept them all)");
  }
}

void close_file(record_file& file) { file.close(); }

}  // namespace modelio
