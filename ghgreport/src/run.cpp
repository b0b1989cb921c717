// The report run: enter the working directory, read, check, write; and the
// program's boundary with its three exit statuses.

#include "ghgreport/run.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ghgreport/command.hpp"
#include "ghgreport/comparison.hpp"
#include "ghgreport/comparison_page.hpp"
#include "ghgreport/csv.hpp"
#include "ghgreport/coal_units.hpp"
#include "ghgreport/findings.hpp"
#include "ghgreport/html_text.hpp"
#include "ghgreport/freshness.hpp"
#include "ghgreport/metrics.hpp"
#include "ghgreport/page.hpp"
#include "ghgreport/report_files.hpp"
#include "ghgreport/stage_data.hpp"
#include "ghgreport/uncertainty.hpp"
#include "modelio/error.hpp"
#include "modelio/output_clashes.hpp"
#include "modelio/program.hpp"
#include "modelio/report_lock.hpp"
#include "modelio/workspace_files.hpp"

namespace ghgreport {
namespace {

// One line on standard error, in one write.
void print_error(std::string_view message) { modelio::report_failure(command.program, message); }

// A path of the working directory as the user named it: "ws/Production/x".
using modelio::in_workspace;
using modelio::named_in_workspace;

// The directory entered, as an absolute path when the system can tell it.
std::string current_directory(const std::string& fallback) {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : fallback;
}

// The unit goes onto the page and into the CSV headers as given: text in
// UTF-8 with no control character, C0, DEL or C1 (U+0080 to U+009F, which
// UTF-8 writes as \xc2\x80 to \xc2\x9f).
bool plain_text(std::string_view unit) noexcept {
  for (std::size_t i = 0; i < unit.size();) {
    const auto byte = static_cast<unsigned char>(unit[i]);
    if (byte < 0x80) {
      if (byte < 0x20 || byte == 0x7f) return false;
      ++i;
      continue;
    }
    const std::size_t length = utf8_sequence(unit, i);
    if (length == 0 || (byte == 0xc2 && static_cast<unsigned char>(unit[i + 1]) < 0xa0)) return false;
    i += length;
  }
  return true;
}

std::string unit_problem(std::string_view unit) {
  if (unit.empty() || unit.size() > most_unit_characters || !plain_text(unit))
    return "--unit \"" + modelio::printable(std::string(unit)) + "\": the unit must be UTF-8 text of 1 to " +
           std::to_string(most_unit_characters) + " bytes, with no control character";
  return {};
}

// What is read of one working directory, the current one, and what marks
// its results; `problem` set when it cannot be reported on at all.
struct side_reading {
  workspace_stages workspace;
  stage_freshness freshness;
  input_findings checked;
  bool stale = false;
  bool incomplete = false;
  std::vector<std::string> marks;  // in words, for the comparison
  std::string problem;
};

// Reads the current directory, named `dir` in messages, and warns of what
// marks it.
side_reading read_side(const std::string& dir) {
  side_reading side;
  try {
    side.workspace = read_workspace_stages();
  } catch (const modelio::model_error& e) {
    // Out of open files or memory: the report could not run at all.
    if (modelio::ran_out_of_resources(e.error_number())) throw named_in_workspace(e, dir);
    side.problem = named_in_workspace(e, dir).what();
    return side;
  }
  const workspace_stages& workspace = side.workspace;
  if (workspace.odd_count) {
    print_error("warning: " + in_workspace(dir, modelio::fuel_parameters_path) +
                ": record 4: an odd number of file names; production and onsite-emission files are not "
                "equal in number, and " +
                std::to_string(workspace.subprojects.size()) +
                " sub-projects were read as ghgtally reads them");
  }
  const auto named = [&](std::string_view path) { return in_workspace(dir, path); };
  side.freshness = judge_stage_files(workspace);
  const auto who = [&](const subproject_stages& sub) {
    return "sub-project " + std::to_string(sub.number) + " (" + in_workspace(dir, sub.prodfilename.trimmed()) + ")";
  };
  for (std::size_t i = 0; i < side.freshness.stale.size(); ++i) {
    if (!side.freshness.stale[i]) continue;
    side.stale = true;
    const subproject_stages& sub = workspace.subprojects[i];
    const std::string words = std::string(stale_words(*side.freshness.stale[i]));
    print_error("warning: " + who(sub) + ": " + words + " (" + stale_detail(*side.freshness.stale[i], named) + ")");
    side.marks.push_back("sub-project " + std::to_string(sub.number) + " (" + sub.tag + "): " + words);
  }
  side.checked = check_inputs(workspace, dir);
  for (std::size_t i = 0; i < workspace.subprojects.size(); ++i) {
    const subproject_stages& sub = workspace.subprojects[i];
    if (!sub.incomplete()) continue;
    side.incomplete = true;
    const std::string error = side.checked.first_error_of(i);
    const std::string words = incomplete_words(sub, error.empty() ? error : in_workspace(dir, error));
    print_error("warning: " + who(sub) + ": " + words);
    side.marks.push_back("sub-project " + std::to_string(sub.number) + " (" + sub.tag + "): " + words);
  }
  if (side.checked.all.marks()) side.marks.insert(side.marks.begin(), "the inputs have " + count_words(side.checked.all));
  return side;
}

// The last part of a directory's path: "/work/ws" -> "ws".
std::string last_name(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const std::size_t slash = p.rfind('/');
  return slash == std::string::npos || p.size() == 1 ? p : p.substr(slash + 1);
}

// Where the program started, as an absolute path; empty when the system
// cannot tell. A path, not a descriptor: a run at its limit of open files
// fails where it did before.
char start_directory[PATH_MAX] = {};

}  // namespace

void remember_start_directory() noexcept {
  if (::getcwd(start_directory, sizeof start_directory) == nullptr) start_directory[0] = '\0';
}

namespace {

// The directory compared against, entered from where the program started
// (its name is the user's, relative to there) and left again.
struct compared_side {
  side_reading side;
  std::string name;  // its folder's last name
  substitution_marker alternative;
};

compared_side read_compared_side(const std::string& other) {
  if (!other.starts_with('/') && start_directory[0] == '\0')
    modelio::fail({other}, "cannot enter the directory compared against: the directory ghgreport started in "
                           "has no path the system can tell; give its absolute path");
  // Entered by its whole path, named in messages as the user gave it.
  std::optional<modelio::working_directory> entered;
  try {
    entered.emplace(other.starts_with('/') ? other : std::string(start_directory) + "/" + other);
  } catch (const modelio::model_error& e) {
    throw modelio::model_error({other}, e.cause(), e.error_number());
  }
  compared_side there;
  there.side = read_side(other);
  if (!there.side.problem.empty()) return there;
  there.name = last_name(current_directory(other));
  there.alternative = read_substitution_marker();
  return there;
}

// Said once the page and the lists are written: a run that fails before
// (short of memory, a full disk) has marked nothing.
void warn_of_marked_inputs(modelio::console& out, const std::string& dir, const input_findings& checked,
                           const std::optional<compared_side>& there, const std::string& against) {
  if (checked.all.marks()) {
    out.flush();
    print_error("warning: the inputs have " + count_words(checked.all) + ", marked on the page and listed in " +
                in_workspace(dir, findings_name) + " (ghgcheck --program ghgtally tells the same)");
  }
  if (there && there->side.checked.all.marks()) {
    out.flush();
    print_error("warning: the inputs of " + against + " have " + count_words(there->side.checked.all) +
                ", marked on the page (ghgcheck --program ghgtally " + against + " lists them)");
  }
}

}  // namespace

int report(std::string_view directory, modelio::console& out, const report_options& options) {
  const std::string dir(directory);
  // Standard output is never a file of the working directory (the page's
  // inputs among them): the console lines would be written into it.
  modelio::refuse_console_clashes(command.program, out.descriptor());

  side_reading here = read_side(dir);
  if (!here.problem.empty()) {
    out.flush();
    print_error(here.problem);
    return modelio::exit_cannot_run;
  }
  const workspace_stages& workspace = here.workspace;

  std::optional<compared_side> there;
  if (!options.against.empty()) {
    there = read_compared_side(options.against);
    if (!there->side.problem.empty()) {
      out.flush();
      print_error(there->side.problem);
      return modelio::exit_cannot_run;
    }
  }

  page_inputs in{workspace, "", options.unit};
  in.stale = here.freshness.stale;
  in.stale_by_dates = here.freshness.by_dates;
  in.manifest_problem = here.freshness.manifest_problem;
  const input_findings& checked = here.checked;
  in.findings = &checked;
  const auto named = [&](std::string_view path) { return in_workspace(dir, path); };
  const std::optional<std::vector<float>> coal = read_coal_co2_factors();
  in.coal_per_short_ton = !coal || look_per_short_ton(*coal);

  // Without its manifest, ghguncertainty's results are current when they
  // are as new as the stage files, what those were computed from, and the
  // groups.
  std::vector<std::string> band_made_from = stage_files_and_inputs(workspace);
  band_made_from.emplace_back(modelio::uncertainty_path);
  // From reading ghguncertainty's files to replacing its own, Report/ is
  // this run's alone.
  const modelio::folder_lock report_lock = modelio::hold_report_folder(out, dir, report_paths);
  const uncertainty_files spread = read_uncertainty_files(workspace, band_made_from, named);
  if (!spread.warning.empty()) print_error("warning: " + spread.warning);
  if (!spread.layout_warning.empty()) print_error("warning: " + spread.layout_warning);
  if (spread.results) in.uncertainty = &*spread.results;
  in.uncertainty_left_off = spread.left_off;
  in.uncertainty_by_dates = spread.by_dates;

  const std::string label = current_directory(dir);
  in.workspace_label = label;
  // The texts outlive the list that names them.
  const std::string csv = stages_csv(workspace, options.unit);
  const std::string metrics = metrics_csv(workspace, options.unit);
  const std::string findings = findings_csv(checked, workspace);
  std::vector<report_file> files{{csv_name, csv}, {metrics_name, metrics}, {findings_name, findings}};
  std::string comparison;
  std::string section;
  difference_file difference;
  if (there) {
    const workspace_comparison compared = compare_workspaces(workspace, there->side.workspace);
    std::string here_label = options.here_label.empty() ? last_name(label) : options.here_label;
    std::string there_label = options.there_label.empty() ? there->name : options.there_label;
    // Two directories of the same name are told apart by the paths given.
    if (options.here_label.empty() && here_label == there_label) {
      here_label = dir;
      there_label = options.against;
    }
    comparison = comparison_csv(compared, workspace, there->side.workspace, options.unit);
    files.push_back({comparison_name, comparison});
    if (!here.freshness.manifest_problem.empty()) here.marks.push_back(here.freshness.manifest_problem);
    if (!spread.left_off.empty()) here.marks.push_back(spread.left_off);
    difference = read_difference_file(workspace, named);
    if (!difference.warning.empty()) print_error("warning: " + difference.warning);
    if (!difference.left_off.empty()) here.marks.push_back(difference.left_off);
    section = comparison_section({compared,
                                  {here_label, &workspace, here.marks},
                                  {there_label, &there->side.workspace, there->side.marks},
                                  options.unit,
                                  there->alternative,
                                  &difference,
                                  dir,
                                  options.against});
    in.comparison_html = section;
  }
  const std::string page = report_page(in);
  files.push_back({page_name, page});
  replace_report_files(files);
  for (const report_file& f : files)
    modelio::console_line(out, "Wrote ", modelio::printable(in_workspace(dir, f.path)));
  warn_of_marked_inputs(out, dir, checked, there, options.against);
  const bool there_marked = there && !there->side.marks.empty();
  return here.stale || here.incomplete || checked.all.marks() || !spread.left_off.empty() || there_marked ||
                 !difference.left_off.empty()
             ? modelio::exit_findings
             : modelio::exit_success;
}

int run(modelio::run_io& io, const modelio::command_line& line) {
  report_options options;
  if (const std::string* unit = line.value("--unit")) options.unit = *unit;
  if (const std::string problem = unit_problem(options.unit); !problem.empty())
    return modelio::refuse_command_line(command.program, problem);
  if (const std::string* against = line.value("--against")) {
    if (against->empty()) return modelio::refuse_command_line(command.program, "--against: no directory given");
    options.against = *against;
  }
  if (const std::string* labels = line.value("--labels")) {
    if (options.against.empty())
      return modelio::refuse_command_line(command.program, "--labels: only with --against");
    const std::size_t comma = labels->find(',');
    options.here_label = labels->substr(0, comma);
    if (comma != std::string::npos) options.there_label = labels->substr(comma + 1);
    const auto bad = [](const std::string& l) {
      return l.empty() || l.size() > most_label_characters || l.find(',') != std::string::npos || !plain_text(l);
    };
    if (comma == std::string::npos || bad(options.here_label) || bad(options.there_label))
      return modelio::refuse_command_line(
          command.program, "--labels \"" + modelio::printable(*labels) +
                               "\": two labels, A,B, each UTF-8 text of 1 to " +
                               std::to_string(most_label_characters) + " bytes with no comma or control character");
  }
  return report(line.directory, io.out, options);
}

}  // namespace ghgreport
