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

#include "ghgreport/command.hpp"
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

modelio::folder_lock hold_report_folder(modelio::console& out, const std::string& dir) {
  try {
    return modelio::hold_report_folder(out, dir, report_paths);
  } catch (const modelio::model_error& e) {
    throw named_in_workspace(e, dir);
  }
}

}  // namespace

int report(std::string_view directory, modelio::console& out, const report_options& options) {
  const std::string dir(directory);
  // Standard output is never a file of the working directory (the page's
  // inputs among them): the console lines would be written into it.
  try {
    modelio::refuse_console_clashes(command.program, out.descriptor());
  } catch (const modelio::model_error& e) {
    throw named_in_workspace(e, dir);
  }

  workspace_stages workspace;
  try {
    workspace = read_workspace_stages();
  } catch (const modelio::model_error& e) {
    // Out of open files or memory: the report could not run at all.
    if (modelio::ran_out_of_resources(e.error_number())) throw named_in_workspace(e, dir);
    out.flush();
    print_error(named_in_workspace(e, dir).what());
    return modelio::exit_cannot_run;
  }
  if (workspace.odd_count) {
    print_error("warning: " + in_workspace(dir, modelio::fuel_parameters_path) +
                ": record 4: an odd number of file names; production and onsite-emission files are not "
                "equal in number, and " +
                std::to_string(workspace.subprojects.size()) +
                " sub-projects were read as ghgtally reads them");
  }

  page_inputs in{workspace, "", options.unit};
  const auto named = [&](std::string_view path) { return in_workspace(dir, path); };
  stage_freshness freshness = judge_stage_files(workspace);
  in.stale = std::move(freshness.stale);
  in.stale_by_dates = freshness.by_dates;
  in.manifest_problem = freshness.manifest_problem;
  bool stale = false;
  for (std::size_t i = 0; i < in.stale.size(); ++i) {
    if (!in.stale[i]) continue;
    stale = true;
    const subproject_stages& sub = workspace.subprojects[i];
    print_error("warning: sub-project " + std::to_string(sub.number) + " (" +
                in_workspace(dir, sub.prodfilename.trimmed()) + "): " + std::string(stale_words(*in.stale[i])) +
                " (" + stale_detail(*in.stale[i], named) + ")");
  }
  const input_findings checked = check_inputs(workspace, dir);
  bool incomplete = false;
  for (std::size_t i = 0; i < workspace.subprojects.size(); ++i) {
    const subproject_stages& sub = workspace.subprojects[i];
    if (!sub.incomplete()) continue;
    incomplete = true;
    const std::string error = checked.first_error_of(i);
    print_error("warning: sub-project " + std::to_string(sub.number) + " (" +
                in_workspace(dir, sub.prodfilename.trimmed()) +
                "): " + incomplete_words(sub, error.empty() ? error : in_workspace(dir, error)));
  }
  in.findings = &checked;
  const std::optional<std::vector<float>> coal = read_coal_co2_factors();
  in.coal_per_short_ton = !coal || look_per_short_ton(*coal);

  // Without its manifest, ghguncertainty's results are current when they
  // are as new as the stage files, what those were computed from, and the
  // groups.
  std::vector<std::string> band_made_from = stage_files_and_inputs(workspace);
  band_made_from.emplace_back(modelio::uncertainty_path);
  // From reading ghguncertainty's files to replacing its own, Report/ is
  // this run's alone.
  const modelio::folder_lock report_lock = hold_report_folder(out, dir);
  const uncertainty_files spread = read_uncertainty_files(workspace, band_made_from, named);
  if (!spread.warning.empty()) print_error("warning: " + spread.warning);
  if (!spread.layout_warning.empty()) print_error("warning: " + spread.layout_warning);
  if (spread.results) in.uncertainty = &*spread.results;
  in.uncertainty_left_off = spread.left_off;
  in.uncertainty_by_dates = spread.by_dates;

  const std::string label = current_directory(dir);
  in.workspace_label = label;
  const std::string csv = stages_csv(workspace, options.unit);
  const std::string metrics = metrics_csv(workspace, options.unit);
  const std::string findings = findings_csv(checked.findings);
  const std::string page = report_page(in);
  const std::array<report_file, 4> files{
      {{csv_name, csv}, {metrics_name, metrics}, {findings_name, findings}, {page_name, page}}};
  try {
    replace_report_files(files);
  } catch (const modelio::model_error& e) {
    throw named_in_workspace(e, dir);
  }
  for (const report_file& f : files)
    modelio::console_line(out, "Wrote ", modelio::printable(in_workspace(dir, f.path)));
  // Said once the page and the list are written: a run that fails before
  // (short of memory, a full disk) has marked nothing.
  if (checked.all.marks()) {
    out.flush();
    print_error("warning: the inputs have " + count_words(checked.all) + ", marked on the page and listed in " +
                in_workspace(dir, findings_name) + " (ghgcheck --program ghgtally tells the same)");
  }
  return stale || incomplete || checked.all.marks() || !spread.left_off.empty() ? modelio::exit_findings
                                                                                : modelio::exit_success;
}

int run(modelio::run_io& io, const modelio::command_line& line) {
  report_options options;
  if (const std::string* unit = line.value("--unit")) options.unit = *unit;
  if (const std::string problem = unit_problem(options.unit); !problem.empty())
    return modelio::refuse_command_line(command.program, problem);
  return report(line.directory, io.out, options);
}

}  // namespace ghgreport
