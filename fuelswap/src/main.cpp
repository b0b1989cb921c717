// fuelswap: the substituted production of every sub-project of the working
// directory, year by year; or, with --alternative, the working directory's
// substitution alternative.

#include <optional>
#include <string>

#include "fuelswap/alternative_directory.hpp"
#include "fuelswap/command.hpp"
#include "fuelswap/run.hpp"
#include "modelio/program.hpp"
#include "modelio/workspace.hpp"

namespace {

// Turns the two options into a request and hands it to write_alternative. To be called only when
// --alternative was given, because its value is used without a null test. Wrong usage returns the
// refusal's exit status, while a folder that cannot be located throws.
int alternative(modelio::run_io& io, const modelio::command_line& line, const std::optional<std::string>& start) {
  const std::string* out = line.value("--alternative");
  const std::string* onsite = line.value("--onsite");
  if (onsite == nullptr)
    return modelio::refuse_command_line(fuelswap::command.program,
                                        "--alternative needs --onsite none or --onsite own-intensity: what the "
                                        "substituted production emits at its own sites is an assumption to state");
  const std::optional<fuelswap::onsite_assumption> assumption = fuelswap::onsite_assumption_named(*onsite);
  if (!assumption)
    return modelio::refuse_command_line(fuelswap::command.program,
                                        "--onsite takes none or own-intensity, not \"" + modelio::printable(*onsite) +
                                            "\"");
  if (out->empty()) return modelio::refuse_command_line(fuelswap::command.program, "--alternative needs a folder");
  // OUT is taken from the directory the user started in, not from DIR: "fuelswap ws --alternative
  // alt" puts alt beside ws, not inside it.
  const std::optional<std::string> path = modelio::path_from(start, *out);
  if (!path) modelio::fail({*out}, "cannot tell where the folder is: the current directory cannot be named");
  return fuelswap::write_alternative(io, {line.directory, *out, *path, *assumption});
}

}  // namespace

int main(int argc, char** argv) {
  // Must be taken before run_program, because the command runs with DIR as its current directory.
  const std::optional<std::string> start = modelio::current_directory();
  return modelio::run_program(fuelswap::command, argc, argv, [&](modelio::run_io& io, const modelio::command_line& line) {
    if (line.has("--alternative")) {
      try {
        return alternative(io, line, start);
      } catch (const modelio::model_error& e) {
        // It names the files of both folders itself, each as the user gave it.
        throw modelio::named_in_workspace(e, {});
      }
    }
    // Reached only without --alternative, so a lone --onsite is refused instead of being ignored.
    if (line.has("--onsite"))
      return modelio::refuse_command_line(fuelswap::command.program, "--onsite goes with --alternative OUT");
    // Read after the alternative's branch has returned, so the pause setting plays no part there.
    const modelio::pause_setting pause = modelio::pause_seconds_from_environment();
    if (!pause.problem.empty()) {
      modelio::report_failure(fuelswap::command.program, pause.problem);
      return modelio::exit_cannot_run;
    }
    return fuelswap::run(io, pause.seconds);
  });
}
