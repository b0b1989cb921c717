#include "modelio/program.hpp"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <new>
#include <sys/resource.h>
#include <system_error>
#include <string>
#include <unistd.h>
#include <vector>

#include "modelio/error.hpp"
#include "modelio/interruption.hpp"
#include "modelio/replace_files.hpp"
#include "modelio/report_lock.hpp"
#include "modelio/write_all.hpp"

#ifndef GHG_VERSION
#define GHG_VERSION "unknown"
#endif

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

// Help and version go through the console too, so that a failed write of
// them is reported like any other.
int print_text(console& out, std::string_view program, std::string_view text) {
  try {
    out.write(text);
    out.flush();
    return exit_success;
  } catch (const model_error& e) {
    report_failure(program, e.what());
    return exit_cannot_run;
  }
}

// A limit of the process as text: "4", or "unlimited"; in MiB for memory.
std::string limit_text(int resource) {
  rlimit limit{};
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return "unlimited";
  if (resource == RLIMIT_AS) return std::to_string(limit.rlim_cur >> 20) + " MiB";
  return std::to_string(limit.rlim_cur);
}

constexpr std::string_view not_the_files = "; nothing is wrong with the working directory";

std::string memory_advice() {
  return "ulimit -v allows " + limit_text(RLIMIT_AS) + "; raise it, or free memory, and run again" +
         std::string(not_the_files);
}

// What ran out, the limit that set its bound, and what to do: a run that
// runs out of what the system lends it stops as one that could not run,
// whatever it was reading at that moment.
std::string shortage_text(int error_number) {
  switch (error_number) {
    case EMFILE:
      return " (the run ran out of open files: ulimit -n allows " + limit_text(RLIMIT_NOFILE) +
             " at once; raise it, to 1024 say, and run again" + std::string(not_the_files) + ")";
    case ENFILE:
      return " (the system ran out of open files: close other programs, or raise fs.file-max, and run again" +
             std::string(not_the_files) + ")";
    case EAGAIN:
      return " (the run ran out of memory for threads, or of threads: ulimit -v allows " + limit_text(RLIMIT_AS) +
             ", ulimit -u " + limit_text(RLIMIT_NPROC) +
             " processes and threads; raise the limit, or ask for fewer threads (--threads), and run again" +
             std::string(not_the_files) + ")";
    default: return " (the run ran out of memory: " + memory_advice() + ")";
  }
}

}  // namespace

std::string_view program_version() noexcept { return GHG_VERSION; }

int refuse_command_line(std::string_view program, std::string_view problem) noexcept {
  try {
    report_failure(program, std::string(problem) + " (" + std::string(program) + " --help tells how to use it)");
  } catch (...) {
    // Out of memory while building one line: the exit status still tells.
  }
  return exit_cannot_run;
}

std::optional<std::string> current_directory() {
  std::string path(4096, '\0');
  while (::getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) return std::nullopt;
    path.resize(path.size() * 2);
  }
  path.resize(path.find('\0'));
  return path;
}

std::optional<std::string> path_from(const std::optional<std::string>& started_in, const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  if (!started_in) return std::nullopt;
  return *started_in + "/" + path;
}

void sleep_seconds(int seconds) {
  timespec left{seconds, 0};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

working_directory::working_directory(const std::string& directory)
    : previous_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (directory.find('\0') != std::string::npos || ::chdir(directory.c_str()) != 0) {
    const int e = directory.find('\0') != std::string::npos ? ENOENT : errno;
    if (previous_ >= 0) ::close(previous_);
    previous_ = -1;
    fail({directory}, "cannot enter the working directory: " + system_reason(e));
  }
}

working_directory::~working_directory() {
  if (previous_ < 0) return;
  const int ignored = ::fchdir(previous_);
  (void)ignored;
  ::close(previous_);
}

int run_program(const command_spec& command, std::span<const std::string_view> args, const program_body& body) {
  hold_standard_descriptors();
  // A closed pipe on standard output is a failed write, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  handle_interruptions(command.program);
  console out(1);
  const command_line line = parse_command_line(command, args);
  switch (line.what) {
    case command_line::action::help: return print_text(out, command.program, command.usage);
    case command_line::action::version:
      return print_text(out, command.program, std::string(command.program) + " " + std::string(program_version()) + "\n");
    case command_line::action::refuse: return refuse_command_line(command.program, line.problem);
    case command_line::action::run: break;
  }
  run_io io{out, sleep_seconds};
  set_replacement_owner(command.program, command.takes_directory ? line.directory : std::string());
  try {
    int status = exit_success;
    if (command.takes_directory) {
      const working_directory entered(line.directory);
      try {
        // A replacement of files that a run killed outright left unfinished
        // is settled by the next run, whichever program it is.
        recover_unfinished_replacements(command.program);
        status = body(io, line);
      } catch (const model_error& e) {
        // The run works inside DIR: the message names the file as the user would.
        throw named_in_workspace(e, line.directory);
      }
    } else {
      status = body(io, line);
    }
    out.flush();
    return status;
  } catch (const model_error& e) {
    out.flush_quietly();
    report_failure(command.program,
                   ran_out_of_resources(e.error_number()) ? e.what() + shortage_text(e.error_number()) : e.what());
  } catch (const std::bad_alloc&) {
    out.flush_quietly();
    report_failure(command.program, "the run ran out of memory (" + memory_advice() + ")");
  } catch (const std::system_error& e) {
    // A thread the system would not start (std::thread), or the like.
    out.flush_quietly();
    const int code = e.code().category() == std::generic_category() || e.code().category() == std::system_category()
                         ? e.code().value()
                         : 0;
    report_failure(command.program, code == EAGAIN               ? "cannot start a thread: " + std::string(e.what()) + shortage_text(code)
                                    : ran_out_of_resources(code) ? e.what() + shortage_text(code)
                                                                 : std::string("internal error: ") + e.what());
  } catch (const std::exception& e) {
    out.flush_quietly();
    report_failure(command.program, std::string("internal error: ") + e.what());
  }
  return exit_cannot_run;
}

int run_program(const command_spec& command, int argc, char** argv, const program_body& body) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  return run_program(command, args, body);
}

}  // namespace modelio
