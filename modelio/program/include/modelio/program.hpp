#pragma once
// The boundary of every program: its command line, the real console on
// standard output, the real pause, the working directory, and the one place
// where a failure becomes a message and an exit status.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "modelio/command_line.hpp"
#include "modelio/console.hpp"
#include "modelio/error.hpp"
#include "modelio/workspace_names.hpp"

namespace modelio {

// The exit statuses of the system. 1 is for the helpers (ghgcheck, ghgreport):
// they finished, and what they found needs a person's attention.
inline constexpr int exit_success = 0;
inline constexpr int exit_findings = 1;
inline constexpr int exit_cannot_run = 2;

// The project's version, "1.0", from the build.
std::string_view program_version() noexcept;

// A command line the program cannot run with: "PROGRAM: PROBLEM (PROGRAM
// --help tells how to use it)" as one line on standard error; gives
// exit_cannot_run. run_program refuses a line it cannot parse this way, and
// a program a value it does not take:
//   refuse_command_line("ghgcheck", "unknown option \"-x\"")
//       -> ghgcheck: unknown option "-x" (ghgcheck --help tells how to use it)
int refuse_command_line(std::string_view program, std::string_view problem) noexcept;

using program_body = std::function<int(run_io&, const command_line&)>;

// Parses `args` (without the program name) by `command`. --help prints the usage
// and --version "PROGRAM VERSION" on standard output, and both give 0 without
// touching the working directory; a refused command line gives 2 with one
// message. Otherwise enters the directory, when the program takes one, and
// runs `body` with a console on standard output and a pause that sleeps.
// A model_error flushes the console, prints "PROGRAM: MESSAGE" and gives 2;
// so does any write of the console that fails, also the last one at the end.
// Otherwise gives what `body` returned.
int run_program(const command_spec& command, std::span<const std::string_view> args, const program_body& body);

// The same for main's arguments.
int run_program(const command_spec& command, int argc, char** argv, const program_body& body);

// The current directory's absolute path, for a program to remember where it
// started before it enters DIR (a second directory given relative to
// there); none when the system cannot name it.
std::optional<std::string> current_directory();

// A path given on the command line as the program enters DIR: `path` itself
// when absolute, else `started_in`/`path`; none when it is relative and
// `started_in` unknown.
std::optional<std::string> path_from(const std::optional<std::string>& started_in, const std::string& path);

// Sleeps whole seconds, resuming after signals.
void sleep_seconds(int seconds);

// Enters a directory for the length of a scope and goes back afterwards.
// A directory that cannot be entered is a model_error:
//   ws: cannot enter the working directory: No such file or directory
class working_directory {
 public:
  explicit working_directory(const std::string& directory);
  working_directory(const working_directory&) = delete;
  working_directory& operator=(const working_directory&) = delete;
  ~working_directory();

 private:
  int previous_ = -1;
};

}  // namespace modelio
