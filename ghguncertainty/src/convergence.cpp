// Are the draws enough for the ranges of the sums over the years?

#include "ghguncertainty/convergence.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ghguncertainty {
namespace {

// The base of the suggestion when a confidence bound is infinite: there is then no finite width
// from which to scale the draws already made.
constexpr std::uint64_t draws_without_bound = 2900;

// Up to two significant figures, rounded up: 3271 -> 3300.
std::uint64_t two_figures_up(double v) {
  // Divides by tens until two digits are left before the point, so 104.2 becomes 10.42, then 11,
  // then 110. A value below 100 is only rounded up to a whole number.
  double scale = 1.0;
  while (v / scale >= 100.0) scale *= 10.0;
  return static_cast<std::uint64_t>(std::ceil(v / scale) * scale);
}

// Divides by the half-range, so callers must first know that it is above 0; draws_for_stable_range
// returns 0 before this call otherwise.
double widest_ratio(const spread_summary& s) {
  const double half = (s.p97_5 - s.p2_5) / 2.0;
  const double width = std::max(s.p2_5_ci.high - s.p2_5_ci.low, s.p97_5_ci.high - s.p97_5_ci.low);
  return width / half;
}

}  // namespace

// Returns 0 when there is nothing to suggest: the range is stable, or it has no finite, positive
// width to judge by.
std::uint64_t draws_for_stable_range(const spread_summary& s, std::uint64_t draws) {
  const double half = (s.p97_5 - s.p2_5) / 2.0;
  // Written as a negation so that a NaN half-range also ends here.
  if (!(half > 0.0) || !std::isfinite(half)) return 0;
  const double ratio = widest_ratio(s);
  if (std::isinf(ratio))
    return std::max(two_figures_up(static_cast<double>(draws_without_bound) * suggestion_margin), draws + 1);
  if (!(ratio > widest_stable_interval)) return 0;
  // The width of a confidence interval shrinks with the square root of the draws, hence the factor
  // squared: twice the allowed ratio asks for four times the draws, before the margin.
  const double factor = ratio / widest_stable_interval;
  // Rounding or a small factor can't yield a suggestion at or below the present count: it is at
  // least one draw more.
  return std::max(two_figures_up(static_cast<double>(draws) * factor * factor * suggestion_margin), draws + 1);
}

std::vector<std::string> convergence_warnings(const workspace_inputs& in, const monte_carlo_result& r) {
  std::vector<std::string> out;
  const auto check = [&](const std::string& whose, const spread_summary& s) {
    const std::uint64_t needed = draws_for_stable_range(s, r.draws);
    if (needed == 0) return;
    const bool upper = s.p97_5_ci.high - s.p97_5_ci.low >= s.p2_5_ci.high - s.p2_5_ci.low;
    const double ratio = widest_ratio(s);
    std::string line = "warning: " + whose + ": the 95 % range of the total over the years is not yet stable at " +
                       std::to_string(r.draws) + " draws: the confidence interval of its " +
                       (upper ? "p97.5" : "p2.5");
    if (std::isinf(ratio)) {
      line += " has no outer bound (too few draws)";
    } else {
      char percent[16];
      std::snprintf(percent, sizeof percent, "%.0f", std::ceil(100.0 * ratio));  // 10.4 % is not stable: 11
      line += std::string(" is ") + percent + " % of the half-range wide (10 % is stable)";
    }
    line += "; about " + std::to_string(needed) + " draws would do (--draws)";
    out.push_back(std::move(line));
  };
  for (std::size_t k = 0; k < r.subprojects.size(); ++k)
    check("sub-project " + std::to_string(k + 1) + " (" + std::string(in.subprojects[k].prodfilename.trimmed()) + ")",
          r.subprojects[k].stages[0].all_years.spread);
  check("all sub-projects", r.all[0].spread);
  return out;
}

}  // namespace ghguncertainty
