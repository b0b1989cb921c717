// The program boundary: arguments, entering the directory, printing the
// report and the exit status.

#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <exception>
#include <optional>
#include <string>

#include "ghgcheck/check.hpp"
#include "modelio/error.hpp"
#include "modelio/write_all.hpp"

namespace ghgcheck {
namespace {

constexpr std::string_view usage =
    "Usage: ghgcheck [DIR]\n"
    "       ghgcheck --help | -h\n"
    "\n"
    "Checks the working directory DIR (default: the current directory) the way\n"
    "ghgtally and fuelswap will read it, finds every problem in one pass and\n"
    "writes nothing. Each finding is one line,\n"
    "  FILE:LINE:COLUMN: error: MESSAGE    (either program would stop, or lose results)\n"
    "  FILE:LINE:COLUMN: warning: MESSAGE  (runs, but gives results you may not want)\n"
    "in the order in which the programs meet them; then a note on how long\n"
    "fuelswap will pause, and a summary. Use -- before a DIR that begins with '-'.\n"
    "\n"
    "Exit status: 0 when no error was found (warnings may be printed), 1 when at\n"
    "least one error was found, 2 when ghgcheck could not run.\n";

bool write_all(int fd, std::string_view text) { return modelio::write_all(fd, text) == 0; }

int cannot_run(int err_fd, const std::string& message) {
  write_all(err_fd, "ghgcheck: " + modelio::printable(message) + "\n");
  return 2;
}

}  // namespace

int run_command(std::span<const std::string_view> args, int out_fd, int err_fd) {
  // A closed pipe on standard output is a failed write, reported, not a silent end.
  std::signal(SIGPIPE, SIG_IGN);
  std::optional<std::string> dir;
  bool options_done = false;
  for (const std::string_view arg : args) {
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && (arg == "--help" || arg == "-h")) {
      if (!write_all(out_fd, usage))
        return cannot_run(err_fd, "cannot write the usage: " + modelio::system_reason(errno));
      return 0;
    } else if (!options_done && arg.size() > 1 && arg.front() == '-') {
      return cannot_run(err_fd,
                        "unknown option \"" + std::string(arg) + "\" (ghgcheck --help tells how to use it)");
    } else if (dir) {
      return cannot_run(err_fd,
                        "one directory at a time: \"" + *dir + "\", then \"" + std::string(arg) + "\"");
    } else {
      dir = std::string(arg);
    }
  }
  std::string prefix;
  if (dir) {
    if (dir->find('\0') != std::string::npos || ::chdir(dir->c_str()) != 0)
      return cannot_run(err_fd, "cannot enter \"" + *dir + "\": " + modelio::system_reason(errno));
    prefix = *dir;
    if (!prefix.ends_with('/')) prefix += '/';
  }
  report r;
  std::string text;
  try {
    r = check_working_directory();
    text = format_report(r, prefix);
  } catch (const std::exception& e) {
    return cannot_run(err_fd, std::string("internal error: ") + e.what());
  }
  if (!write_all(out_fd, text))
    return cannot_run(err_fd, "cannot write the report: " + modelio::system_reason(errno));
  return r.errors() > 0 ? 1 : 0;
}

}  // namespace ghgcheck
