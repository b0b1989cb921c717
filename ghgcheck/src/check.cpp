#include "ghgcheck/check.hpp"

#include <algorithm>

#include "checks.hpp"
#include "course.hpp"

namespace ghgcheck {
namespace {

// 5 seconds after the count line; per sub-project 10, and 10 per year.
void estimate_pauses(detail::course& c) {
  if (!c.n) return;
  long seconds = 5;
  for (std::int16_t k = 0; k < *c.n; ++k) {
    seconds += 10;
    const auto k_index = static_cast<std::size_t>(k);
    if (k_index < c.subprojects.size() && c.subprojects[k_index].numyears) {
      seconds += 10L * std::max<std::int32_t>(*c.subprojects[k_index].numyears, 0);
    } else {
      c.out.pauses.at_least = true;
    }
  }
  c.out.pauses.complete = seconds;
}

}  // namespace

report check_working_directory() {
  report r;
  detail::course c(r);
  detail::check_fuel_parameters(c);
  detail::check_midstream_parameters(c);
  detail::check_substitution_rates(c);
  detail::check_subproject_count(c);
  detail::check_factor_tables(c);
  detail::check_subproject_lists(c);
  detail::check_subprojects(c);
  estimate_pauses(c);
  return r;
}

}  // namespace ghgcheck
