// Reading a whole file.

#include "ghguncertainty/text_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "modelio/error.hpp"
#include "modelio/write_all.hpp"

namespace ghguncertainty {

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

}  // namespace ghguncertainty
