/*
 * Runs ghgcheck and ghguncertainty on inputs held in memory, turning their refusals into
 * exceptions. For an uncertainty run, option strings first become settings; planning then builds
 * the inputs, parses the groups against their shape and refuses a run that cannot be made. The
 * resulting plan carries all that drawing and the result files need, so both take the same inputs,
 * groups and settings.
 */
#include "helpers.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>

#include "ghgcheck/check.hpp"
#include "ghguncertainty/command.hpp"
#include "ghguncertainty/groups.hpp"
#include "ghguncertainty/inventory_file.hpp"
#include "ghguncertainty/parallel.hpp"
#include "ghguncertainty/result_files.hpp"
#include "ghguncertainty/trend.hpp"
#include "python_errors.hpp"

namespace ghgmodel {

ghgcheck::report check_here(const std::string& program) {
  using ghgcheck::program_scope;
  // An empty name skips the search below and keeps both programs in scope.
  program_scope scope = program_scope::both;
  if (!program.empty()) {
    bool known = false;
    for (const program_scope p : {program_scope::ghgtally, program_scope::fuelswap, program_scope::ghguncertainty})
      if (ghgcheck::scope_name(p) == program) {
        scope = p;
        known = true;
      }
    if (!known)
      throw input_error("program: \"" + program + "\" is none of ghgtally, fuelswap and ghguncertainty");
  }
  return ghgcheck::check_working_directory(modelio::default_pause_seconds, scope);
}

ghguncertainty::workspace_inputs uncertainty_inputs(const model_inputs& in) {
  ghguncertainty::workspace_inputs u;
  // The counts as the files would give them (those of a larger Workspace, which
  // no file can hold, stop at the largest count).
  const auto count = [](std::size_t n) { return static_cast<std::int16_t>(std::min<std::size_t>(n, INT16_MAX)); };
  // Each count is capped before it narrows to 16 bits. The last one is two per sub-project: 3
  // sub-projects give 6, while 20000 would give 40000 and stop at 32767.
  u.counts = {count(in.factors[0].rows()), count(in.factors[1].rows()), count(in.factors[2].rows()),
              count(2 * in.subprojects.size())};
  u.count = {count(in.subprojects.size()), false};
  u.midstream_as_read = in.midstream;
  // The tables are copied before they are finished, so the caller's factors stay as read and can
  // still be written back unchanged.
  u.oil = in.factors[0];
  u.natural_gas = in.factors[1];
  u.coal = in.factors[2];
  accounting::finish_factor_table(modelio::fuel::oil, u.oil);
  accounting::finish_factor_table(modelio::fuel::natural_gas, u.natural_gas);
  accounting::finish_factor_table(modelio::fuel::coal, u.coal);
  for (const subproject& sub : in.subprojects)
    u.subprojects.push_back({sub.prodfilename, sub.onemfilename, sub.production, sub.onsite});
  return u;
}

// The parser's failure "FILE: line 3, column 16: CAUSE" with its line and
// column as numbers, for Python; a failure of another form as it is.
namespace {

// Returns a pointer instead of throwing because the result has one of two types: groups_error with
// the position, or the model_error itself.
std::exception_ptr groups_error_of(const modelio::model_error& e) {
  const std::string& cause = e.cause();
  long line = 0;
  int column = 0;
  int used = 0;
  if (std::sscanf(cause.c_str(), "line %ld, column %d: %n", &line, &column, &used) == 2 && used > 0)
    return std::make_exception_ptr(groups_error(e.what(), e.place().file, line, column, cause.substr(static_cast<std::size_t>(used))));
  return std::make_exception_ptr(e);
}

}  // namespace

uncertainty_run plan_uncertainty(const model_inputs& in, const std::string& groups_text,
                                 const std::string& groups_file, const ghguncertainty::run_settings& settings) {
  // The inputs come first, since the parser needs their shape to read the groups.
  uncertainty_run plan{uncertainty_inputs(in), {}, settings};
  try {
    plan.setup = ghguncertainty::parse_uncertainty(groups_text, groups_file, plan.inputs.shape());
  } catch (const modelio::model_error& e) {
    std::rethrow_exception(groups_error_of(e));
  }
  if (const std::string problem = ghguncertainty::base_year_problem(plan.inputs, settings.base_year); !problem.empty())
    throw input_error(problem);
  // The estimate needs the parsed setup, so it follows the parsing, yet still comes before any
  // draw.
  const std::string too_much = ghguncertainty::memory_refusal(
      settings.draws,
      ghguncertainty::memory_needed(plan.inputs, plan.setup, settings),
      ghguncertainty::physical_memory());
  if (!too_much.empty()) throw input_error(too_much);
  return plan;
}

ghguncertainty::monte_carlo_result uncertainty_run::draw(ghguncertainty::progress_counter* progress) const {
  return ghguncertainty::run_monte_carlo(inputs, setup.groups, setup.correlations, settings, progress);
}

std::uint64_t uncertainty_run::work() const {
  return ghguncertainty::work_units(inputs, settings.draws, settings.base_year);
}

std::vector<result_file> uncertainty_run::files(const ghguncertainty::monte_carlo_result& result) const {
  const unsigned threads = ghguncertainty::thread_count(settings.threads);
  std::string summary;
  // The callback appends, so the summary is complete however many pieces the rows arrive in.
  ghguncertainty::uncertainty_csv(
      inputs, result, [&](std::string_view rows) { summary += rows; }, threads, settings.percentile_names);
  return {{ghguncertainty::uncertainty_csv_path, std::move(summary)},
          {ghguncertainty::drivers_csv_path, ghguncertainty::drivers_csv(inputs, setup.groups, result)},
          {ghguncertainty::trend_csv_path, ghguncertainty::trend_csv(inputs, result, threads, settings.percentile_names)},
          {modelio::inventory_csv_path, ghguncertainty::inventory_csv(inputs, result)}};
}

ghguncertainty::run_settings uncertainty_settings(const std::vector<std::string>& options) {
  // These views point into the strings of `options`, which must outlive their use here.
  const std::vector<std::string_view> args(options.begin(), options.end());
  const modelio::command_line line = modelio::parse_command_line(ghguncertainty::command, args);
  // A directory is refused because the inputs are already in memory. Where the parser names no
  // problem, the general message stands in.
  if (line.what != modelio::command_line::action::run || line.directory_given)
    throw input_error(line.problem.empty() ? "options: only ghguncertainty's settings are taken" : line.problem);
  const ghguncertainty::arguments a = ghguncertainty::arguments_from(line);
  if (!a.problem.empty()) throw input_error(a.problem);
  // Options that parse well but have no effect on the settings are refused, not silently dropped.
  if (a.print_template)
    throw input_error("template: uncertainty() runs the draws; the groups' template is what ghguncertainty "
                      "--template prints");
  if (a.progress) throw input_error("progress: uncertainty(progress=True) shows it");
  return a.settings;
}

}  // namespace ghgmodel
