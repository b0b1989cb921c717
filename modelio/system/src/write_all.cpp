/*
 * Writes a whole buffer despite short writes and interruptions, returning 0 or the errno.
 */
#include "modelio/write_all.hpp"

#include <cerrno>
#include <unistd.h>

#include "modelio/file_system.hpp"

namespace modelio {

int write_all(int fd, std::string_view bytes, std::size_t* written) noexcept {
  std::size_t done = 0;
  int error_number = 0;
  while (done < bytes.size()) {
    const ssize_t n = file_system.write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_number = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // Also stored on failure, so the caller learns how many bytes went out.
  if (written != nullptr) *written = done;
  return error_number;
}

}  // namespace modelio
