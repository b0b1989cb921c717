#include "modelio/program.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "modelio/error.hpp"
#include "modelio/interruption.hpp"
#include "modelio/write_all.hpp"

namespace modelio {
namespace {

// A closed standard descriptor would be taken by the next file opened, and
// console lines would land in that file. Hold its place with /dev/null, open
// for reading only, so that writing there fails as a closed descriptor should.
void hold_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int held = ::open("/dev/null", O_RDONLY);
      if (held >= 0 && held != fd) {
        ::dup2(held, fd);
        ::close(held);
      }
    }
  }
}

void report(std::string_view name, const std::string& message) {
  std::string line(name);
  line += ": ";
  line += printable(message);
  line += '\n';
  // Built whole first, so the line is written at once even when stderr is shared.
  write_all(2, line);
}

}  // namespace

void sleep_seconds(int seconds) {
  timespec left{seconds, 0};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

int run_program(std::string_view name, const std::function<int(run_io&)>& body) {
  hold_standard_descriptors();
  // A closed pipe on standard output is a failed write, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  handle_interruptions(name);
  console out(1);
  run_io io{out, sleep_seconds};
  try {
    const int status = body(io);
    out.flush();
    return status;
  } catch (const model_error& e) {
    out.flush_quietly();
    report(name, e.what());
  } catch (const std::exception& e) {
    out.flush_quietly();
    report(name, std::string("internal error: ") + e.what());
  }
  return 2;
}

}  // namespace modelio
