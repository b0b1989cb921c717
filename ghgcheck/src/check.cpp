/*
 * Runs the phases of the check in turn over one check_state, where the earlier phases leave the
 * counts, tables and sub-project lists that later ones read, and where findings go straight to the
 * report it refers to. The pause estimate needs the year counts, so it follows them; acceptances
 * come last, once the other phases have added their findings.
 */
#include "ghgcheck/check.hpp"

#include <algorithm>

#include "checks.hpp"
#include "check_state.hpp"
#include "modelio/workspace_files.hpp"

namespace ghgcheck {
namespace {

// The pauses after the count line, then per sub-project and per year.
void estimate_pauses(detail::check_state& c) {
  if (!c.n) return;
  const long pause = c.pause_seconds;
  long seconds = modelio::pauses_after_count * pause;
  for (std::int16_t k = 0; k < *c.n; ++k) {
    seconds += modelio::pauses_per_subproject * pause;
    const auto k_index = static_cast<std::size_t>(k);
    if (k_index < c.subprojects.size() && c.subprojects[k_index].numyears) {
      // A negative year count adds no pauses; without the floor at zero it would shorten the
      // total.
      seconds += modelio::pauses_per_year * pause * std::max<std::int32_t>(*c.subprojects[k_index].numyears, 0);
    } else {
      c.out.pauses.at_least = true;
    }
  }
  c.out.pauses.complete = seconds;
}

}  // namespace

report check_working_directory(int pause_seconds, program_scope program, std::string_view directory) {
  report r(program);
  detail::check_state c(r, pause_seconds);
  r.pauses.seconds_per_pause = pause_seconds;
  detail::check_fuel_parameters(c);
  detail::check_midstream_parameters(c);
  detail::check_substitution_rates(c);
  detail::check_subproject_count(c);
  detail::check_factor_tables(c);
  detail::check_subproject_lists(c);
  detail::check_subprojects(c);
  detail::check_uncertainty_file(c);
  detail::check_display_names(c);
  estimate_pauses(c);
  detail::apply_acceptances(r, directory);
  return r;
}

}  // namespace ghgcheck
