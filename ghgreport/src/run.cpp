// The report run: enter the working directory, read, write; and the
// program's boundary with its three exit statuses.

#include "ghgreport/run.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <string>
#include <utility>

#include "ghgreport/arguments.hpp"
#include "ghgreport/csv.hpp"
#include "ghgreport/page.hpp"
#include "ghgreport/report_files.hpp"
#include "ghgreport/stage_data.hpp"
#include "modelio/error.hpp"
#include "modelio/program.hpp"
#include "modelio/write_all.hpp"

namespace ghgreport {
namespace {

constexpr std::string_view program_name = "ghgreport";

bool write_fd(int fd, std::string_view text) { return modelio::write_all(fd, text) == 0; }

// One line on standard error, in one write.
void print_error(std::string_view message) {
  std::string line(program_name);
  line += ": ";
  line += modelio::printable(message);
  line += '\n';
  write_fd(2, line);
}

// A path of the working directory as the user named it: "ws/Production/x".
std::string in_workspace(std::string_view directory, std::string_view file) {
  if (directory.empty() || directory == "." || file.empty() || file.front() == '/') return std::string(file);
  std::string path(directory);
  if (path.back() != '/') path += '/';
  return path + std::string(file);
}

modelio::model_error named_in_workspace(const modelio::model_error& e, std::string_view directory) {
  modelio::failure_place place = e.place();
  place.file = in_workspace(directory, place.file);
  return {std::move(place), e.cause()};
}

// Enters a directory for the length of a scope and goes back afterwards.
class working_directory {
 public:
  explicit working_directory(const std::string& directory)
      : previous_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (::chdir(directory.c_str()) != 0) {
      const int e = errno;
      if (previous_ >= 0) ::close(previous_);
      modelio::fail({directory}, "cannot enter the working directory: " + modelio::system_reason(e));
    }
  }
  working_directory(const working_directory&) = delete;
  working_directory& operator=(const working_directory&) = delete;
  ~working_directory() {
    if (previous_ < 0) return;
    const int ignored = ::fchdir(previous_);
    (void)ignored;
    ::close(previous_);
  }

  // The directory entered, as an absolute path when the system can tell it.
  static std::string current(const std::string& fallback) {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : fallback;
  }

 private:
  int previous_;
};

}  // namespace

int report(std::string_view directory, modelio::console& out) {
  const std::string dir(directory);
  working_directory entered(dir);

  workspace_stages workspace;
  try {
    workspace = read_workspace_stages();
  } catch (const modelio::model_error& e) {
    out.flush();
    print_error(named_in_workspace(e, dir).what());
    return 1;
  }
  if (workspace.odd_count) {
    print_error("warning: " + in_workspace(dir, modelio::fuel_parameters_path) +
                ": record 4: an odd number of file names; production and onsite-emission files are not "
                "equal in number, and " +
                std::to_string(workspace.subprojects.size()) +
                " sub-projects were read as ghgtally reads them");
  }

  const std::string csv = stages_csv(workspace);
  const std::string page = report_page(workspace, working_directory::current(dir));
  const std::array<report_file, 2> files{{{csv_name, csv}, {page_name, page}}};
  try {
    replace_report_files(files);
  } catch (const modelio::model_error& e) {
    throw named_in_workspace(e, dir);
  }
  for (const report_file& f : files)
    modelio::console_line(out, "Wrote ", modelio::printable(in_workspace(dir, f.path)));
  return 0;
}

int run(std::span<const std::string_view> args) {
  const arguments a = parse_arguments(args);
  switch (a.what) {
    case arguments::action::help:
      return write_fd(1, help_text) ? 0 : 2;
    case arguments::action::refuse:
      print_error(a.problem + " (ghgreport --help tells the usage)");
      return 2;
    case arguments::action::report:
      break;
  }
  return modelio::run_program(program_name, [&](modelio::run_io& io) { return report(a.directory, io.out); });
}

}  // namespace ghgreport
