// The program's phases and its boundary.

#include "ghguncertainty/run.hpp"

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ghguncertainty/convergence.hpp"
#include "ghguncertainty/difference.hpp"
#include "ghguncertainty/groups.hpp"
#include "ghguncertainty/inputs.hpp"
#include "ghguncertainty/manifest.hpp"
#include "ghguncertainty/monte_carlo.hpp"
#include "ghguncertainty/parallel.hpp"
#include "ghguncertainty/progress.hpp"
#include "ghguncertainty/reached_correlations.hpp"
#include "ghguncertainty/result_files.hpp"
#include "modelio/error.hpp"
#include "modelio/output_clashes.hpp"
#include "modelio/program.hpp"
#include "modelio/report_lock.hpp"
#include "modelio/write_all.hpp"

namespace ghguncertainty {
namespace {

// A path of the working directory as the user named it: "ws/Production/x".
using modelio::in_workspace;

int body(const arguments& a, modelio::console& out, bool show_progress) {
  // Standard output is never a file of the working directory, and the lock
  // of Report/ is checked before the draws, not after them.
  modelio::refuse_console_clashes(command.program, out.descriptor());
  modelio::check_report_lock();
  // The draws' files are never one the run or another program reads.
  if (!a.draws_out.empty()) {
    modelio::run_files files = modelio::workspace_files_quietly(command.program);
    files.outputs.push_back({a.draws_out_path, "the draws file of --draws-out", ""});
    files.outputs.push_back({a.draws_out_path + ".csv", "the index of the draws file of --draws-out", ""});
    modelio::refuse_output_clashes(files, out.descriptor());
  }
  const workspace_inputs in = read_workspace();
  if (in.count.odd) modelio::console_line(out, modelio::odd_count_error);
  const uncertainty_setup setup = read_uncertainty(in.shape());
  // The files as they were just read, for the manifest written with the results.
  modelio::run_manifest manifest = uncertainty_manifest(in, a.settings);
  if (const std::string problem = base_year_problem(in, a.settings.base_year); !problem.empty()) {
    out.flush();
    modelio::report_failure(command.program, problem);
    return modelio::exit_cannot_run;
  }
  const std::vector<group>& groups = setup.groups;
  // The other side of --against, read and its groups held to these before any draw.
  std::optional<other_side> other;
  if (!a.against.empty()) {
    other = read_other_side(a.against_path, a.against);
    if (const std::string problem = shared_groups_problem(setup, other->setup); !problem.empty())
      modelio::fail({std::string(modelio::uncertainty_path)},
                    problem + " (" + modelio::printable(in_workspace(a.against, modelio::uncertainty_path)) +
                        " against this one)");
  }
  // Refused before anything large is allocated, rather than ending in bad_alloc or the OOM killer.
  const std::string too_much =
      memory_refusal(a.settings.draws, memory_needed(in, setup, a.settings), physical_memory());
  if (!too_much.empty()) {
    out.flush();
    modelio::report_failure(command.program, too_much);
    return modelio::exit_cannot_run;
  }

  std::vector<std::string_view> targets(result_paths.begin(), result_paths.end());
  if (other) targets.insert(targets.end() - 1, difference_csv_path);
  {
    // What a run killed outright (or aborted) left beside the result files
    // goes before this run begins its own there, so that it goes also when
    // this run cannot finish either, short of memory say.
    const modelio::folder_lock clearing = modelio::hold_report_folder(out, a.directory, targets);
  }

  std::vector<std::string> warnings;
  progress_counter counter;
  counter.total = work_units(in, a.settings.draws, a.settings.base_year);
  {
    std::unique_ptr<progress_bar> bar;
    if (show_progress) bar = std::make_unique<progress_bar>(counter, 2, ::isatty(2) == 1);
    // With a second thread or more, the finished sub-projects' rows are
    // written while the next are drawn. The result is made first, so that
    // it outlives the writer, which reads its sub-projects until it stops
    // (also when the run ends in an exception).
    const unsigned threads = thread_count(a.settings.threads);
    monte_carlo_result result;
    result_writer files(in, a.settings.draws, threads > 1, a.settings.percentile_names);
    // Each sub-project handed over is `result`'s own, which this run may
    // thin out once its rows are written: nothing reads them again.
    run_monte_carlo(in, groups, setup.correlations, a.settings, &counter, result, [&](const subproject_result& r) {
      files.subproject_done_releasing(result.subprojects[static_cast<std::size_t>(&r - result.subprojects.data())]);
    });
    warnings = correlation_messages(setup, result.reached_correlations, result.draws,
                                    modelio::printable(in_workspace(a.directory, uncertainty_path)));
    for (std::string& w : convergence_warnings(in, result)) warnings.push_back(std::move(w));
    if (other) {
      const difference_result d =
          run_difference(in, groups, other->in, other->setup.groups, setup.correlations, a.settings,
                         a.directory == "." ? std::string_view("this directory") : std::string_view(a.directory),
                         a.against);
      for (const std::string& line : d.left_out)
        modelio::console_line(out, "Left out of the difference: " + modelio::printable(line));
      files.add_file(difference_csv_path, difference_csv(in, d));
    }
    if (!a.draws_out.empty()) {
      draws_files kept = draws_out_files(in, result);
      files.add_file(a.draws_out_path, std::move(kept.array));
      files.add_file(a.draws_out_path + ".csv", std::move(kept.index));
    }
    counter.writing = true;
    {
      // Report/ is this run's alone while it replaces its files there.
      const modelio::folder_lock report_lock = modelio::hold_report_folder(out, a.directory, targets);
      files.finish(groups, result, threads, std::move(manifest));
    }
    counter.writing = false;  // the bar's last line: 100 % and nothing left
  }
  for (const std::string_view path : targets)
    modelio::console_line(out, "Wrote ", modelio::printable(in_workspace(a.directory, path)));
  if (!a.draws_out.empty()) {
    modelio::console_line(out, "Wrote ", modelio::printable(a.draws_out));
    modelio::console_line(out, "Wrote ", modelio::printable(a.draws_out + ".csv"));
  }
  out.flush();
  for (const std::string& warning : warnings) modelio::report_failure(command.program, warning);
  return 0;
}

}  // namespace

int run_uncertainty(const arguments& a, modelio::console& out, bool show_progress) {
  try {
    return body(a, out, show_progress);
  } catch (const other_side_error& e) {
    // Named as the other directory's already: the boundary names it no further.
    throw modelio::named_in_workspace(modelio::model_error(e), {});
  }
}

int run(modelio::run_io& io, const modelio::command_line& line, const std::optional<std::string>& started_in) {
  arguments a = arguments_from(line);
  if (!a.problem.empty()) return modelio::refuse_command_line(command.program, a.problem);
  if (!a.against.empty()) {
    const std::optional<std::string> path = modelio::path_from(started_in, a.against);
    if (!path) modelio::fail({a.against}, "cannot tell where it is: the current directory cannot be named");
    a.against_path = *path;
  }
  if (!a.draws_out.empty()) {
    const std::optional<std::string> path = modelio::path_from(started_in, a.draws_out);
    if (!path) modelio::fail({a.draws_out}, "cannot tell where it is: the current directory cannot be named");
    a.draws_out_path = *path;
  }
  if (a.print_template) {
    io.out.flush();
    if (const int e = modelio::write_all(1, template_text); e != 0)
      modelio::fail({std::string(modelio::console_name)}, "cannot write: " + modelio::system_reason(e));
    return modelio::exit_success;
  }
  return run_uncertainty(a, io.out, a.progress || ::isatty(2) == 1);
}

}  // namespace ghguncertainty
