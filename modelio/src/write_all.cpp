/*
 * Writes a whole buffer by dropping from its front what each write took, until nothing is left or
 * a write fails.
 */
#include "modelio/write_all.hpp"

#include <cerrno>
#include <unistd.h>

namespace modelio {

int write_all(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace modelio
