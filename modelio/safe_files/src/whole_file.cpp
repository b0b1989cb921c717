// A small file read whole, without waiting on what is not a regular file.

#include "modelio/whole_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "modelio/error.hpp"

namespace modelio {

whole_file read_whole_file(std::string_view path, std::size_t largest) {
  whole_file file;
  const std::string name(path);
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; fstat on the open
  // descriptor then refuses it.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Saved at once, since later calls may change errno. A missing file returns before present or
    // problem is set.
    const int e = errno;
    if (e == ENOENT) return file;
    file.present = true;
    file.problem = "cannot open for reading: " + system_reason(e);
    return file;
  }
  file.present = true;
  struct closer {
    int fd;
    ~closer() { ::close(fd); }
  } const guard{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    file.problem = "not a regular file";
    return file;
  }
  // A file of exactly largest bytes is accepted. The message rounds the limit down to whole MiB.
  if (static_cast<std::size_t>(info.st_size) > largest) {
    file.problem = "larger than " + std::to_string(largest >> 20) + " MiB";
    return file;
  }
  file.text.resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < file.text.size()) {
    const ssize_t n = ::read(fd, file.text.data() + done, file.text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      file.problem = "cannot read: " + system_reason(errno);
      return file;
    }
    // The end came early, so the file shrank after fstat; the resize below drops the part never
    // filled.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  file.text.resize(done);
  return file;
}

}  // namespace modelio
