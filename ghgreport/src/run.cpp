// The report run: enter the working directory, read, write; and the
// program's boundary with its three exit statuses.

#include "ghgreport/run.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <string>
#include <utility>

#include "ghgreport/command.hpp"
#include "ghgreport/csv.hpp"
#include "ghgreport/page.hpp"
#include "ghgreport/report_files.hpp"
#include "ghgreport/stage_data.hpp"
#include "modelio/error.hpp"
#include "modelio/program.hpp"

namespace ghgreport {
namespace {

// One line on standard error, in one write.
void print_error(std::string_view message) { modelio::report_failure(command.program, message); }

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

// The directory entered, as an absolute path when the system can tell it.
std::string current_directory(const std::string& fallback) {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : fallback;
}

}  // namespace

int report(std::string_view directory, modelio::console& out) {
  const std::string dir(directory);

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
  const std::string page = report_page(workspace, current_directory(dir));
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

int run(modelio::run_io& io, const modelio::command_line& line) { return report(line.directory, io.out); }

}  // namespace ghgreport
