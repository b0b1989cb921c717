// The program's phases and its boundary.

#include "ghguncertainty/run.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "ghguncertainty/groups.hpp"
#include "ghguncertainty/inputs.hpp"
#include "ghguncertainty/monte_carlo.hpp"
#include "ghguncertainty/progress.hpp"
#include "ghguncertainty/result_files.hpp"
#include "modelio/error.hpp"
#include "modelio/program.hpp"
#include "modelio/write_all.hpp"

#ifndef GHG_VERSION
#define GHG_VERSION "unknown"
#endif

namespace ghguncertainty {
namespace {

constexpr std::string_view program_name = "ghguncertainty";

// A path of the working directory as the user named it: "ws/Production/x".
std::string in_workspace(std::string_view directory, std::string_view file) {
  if (directory.empty() || directory == "." || file.empty() || file.front() == '/') return std::string(file);
  std::string path(directory);
  if (path.back() != '/') path += '/';
  return path + std::string(file);
}

// Enters a directory for the length of a scope and goes back afterwards.
class working_directory {
 public:
  explicit working_directory(const std::string& directory)
      : previous_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (::chdir(directory.c_str()) != 0) {
      const int e = errno;
      if (previous_ >= 0) ::close(previous_);
      previous_ = -1;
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

 private:
  int previous_;
};

int body(const arguments& a, modelio::console& out, bool show_progress) {
  working_directory entered(a.directory);
  const workspace_inputs in = read_workspace();
  if (in.count.odd) modelio::console_line(out, modelio::odd_count_error);
  const std::vector<group> groups = read_groups(in.shape());

  progress_counter counter;
  counter.total = work_units(in, a.settings.draws);
  std::optional<monte_carlo_result> result;
  {
    std::unique_ptr<progress_bar> bar;
    if (show_progress) bar = std::make_unique<progress_bar>(counter, 2, ::isatty(2) == 1);
    result = run_monte_carlo(in, groups, a.settings, &counter);
  }
  write_result_files(in, groups, *result);
  modelio::console_line(out, "Wrote ", std::string(uncertainty_csv_path));
  modelio::console_line(out, "Wrote ", std::string(drivers_csv_path));
  return 0;
}

void print_error(std::string_view message) {
  std::string line(program_name);
  line += ": ";
  line += modelio::printable(message);
  line += '\n';
  modelio::write_all(2, line);
}

}  // namespace

int run_uncertainty(const arguments& a, modelio::console& out, bool show_progress) {
  try {
    return body(a, out, show_progress);
  } catch (const modelio::model_error& e) {
    modelio::failure_place place = e.place();
    place.file = in_workspace(a.directory, place.file);
    // The directory itself was named as given.
    if (e.place().file == a.directory) place.file = a.directory;
    throw modelio::model_error(std::move(place), e.cause());
  }
}

int run(std::span<const std::string_view> args) {
  const arguments a = parse_arguments(args);
  switch (a.what) {
    case arguments::action::help:
      return modelio::write_all(1, help_text) == 0 ? 0 : 2;
    case arguments::action::version:
      return modelio::write_all(1, std::string(program_name) + " " + GHG_VERSION + "\n") == 0 ? 0 : 2;
    case arguments::action::print_template:
      return modelio::write_all(1, template_text) == 0 ? 0 : 2;
    case arguments::action::refuse:
      print_error(a.problem + " (ghguncertainty --help tells the usage)");
      return 2;
    case arguments::action::run:
      break;
  }
  const bool show_progress = a.progress || ::isatty(2) == 1;
  return modelio::run_program(program_name,
                              [&](modelio::run_io& io) { return run_uncertainty(a, io.out, show_progress); });
}

}  // namespace ghguncertainty
