// Reading and replacing whole files.

#include "ghguncertainty/text_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "modelio/error.hpp"
#include "modelio/write_all.hpp"

namespace ghguncertainty {
namespace {

constexpr std::size_t write_piece = std::size_t{1} << 20;

// The mode a plain new file gets: what the umask leaves of rw-rw-rw-.
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

std::string read_text_file(std::string_view path) {
  const std::string name(path);
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    modelio::fail({name}, "cannot open for reading: " + modelio::system_reason(e));
  }
  std::string text;
  char piece[65536];
  for (;;) {
    const ssize_t got = ::read(fd, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int e = errno;
      ::close(fd);
      modelio::fail({name}, "cannot read: " + modelio::system_reason(e));
    }
    if (got == 0) break;
    text.append(piece, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

void make_folder(std::string_view path) {
  const std::string dir(path);
  if (::mkdir(dir.c_str(), 0777) == 0) return;
  const int e = errno;
  struct stat info {};
  if (e == EEXIST && ::stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return;
  modelio::fail({dir}, "cannot make the folder: " +
                           (e == EEXIST ? std::string("something that is not a folder has its name")
                                        : modelio::system_reason(e)));
}

replacement_file::replacement_file(std::string_view target) : target_(target) {
  const auto slash = target_.rfind('/');
  const std::size_t cut = slash == std::string::npos ? 0 : slash + 1;
  path_ = target_.substr(0, cut) + "." + target_.substr(cut) + ".XXXXXX";
  fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
  if (fd_ < 0) fail_on(errno);
  if (::fchmod(fd_, new_file_mode()) != 0) fail_on(errno);
  buffer_.reserve(write_piece);
}

replacement_file::~replacement_file() {
  if (fd_ >= 0) ::close(fd_);
  if (!placed_ && !path_.empty()) ::unlink(path_.c_str());
}

void replacement_file::write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= write_piece) drain();
}

void replacement_file::drain() {
  if (const int e = modelio::write_all(fd_, buffer_); e != 0) fail_on(e);
  buffer_.clear();
}

void replacement_file::finish() {
  drain();
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) fail_on(errno);
}

void replacement_file::put_in_place() {
  if (::rename(path_.c_str(), target_.c_str()) != 0) {
    const int e = errno;
    modelio::fail({target_}, "cannot replace the file: " + modelio::system_reason(e));
  }
  placed_ = true;
}

void replacement_file::fail_on(int error_number) const {
  modelio::fail({target_}, "cannot write: " + modelio::system_reason(error_number));
}

}  // namespace ghguncertainty
