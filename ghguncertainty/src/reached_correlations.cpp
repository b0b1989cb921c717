// The rank correlations a run reached, against those asked.

#include "ghguncertainty/reached_correlations.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ghguncertainty/correlation.hpp"

namespace ghguncertainty {
namespace {

// Turns the gap between the rank correlations asked and those reached into messages: a note for
// each set of lines repaired_correlations returns, then at most one warning, for those off by more
// than a tolerance that shrinks as the draws grow. Both quote the figures through reached_text,
// which finds a correlation by its line in the setup. `reached` is read by the index of
// setup.correlations, so it needs an entry for each of them, in the same order.
std::string three_decimals(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", v);
  return text;
}

// "-0.5", "0.45": the correlation as a short decimal.
std::string asked_text(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

// "line 4", "lines 4 and 6", "lines 4, 5 and 6".
std::string lines_text(const std::vector<long>& lines) {
  std::string out = lines.size() == 1 ? "line " : "lines ";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += i + 1 == lines.size() ? " and " : ", ";
    out += std::to_string(lines[i]);
  }
  return out;
}

// "line 4 -0.497 (asked -0.5), line 5 ..." for the correlations on `lines`.
std::string reached_text(const uncertainty_setup& setup, const std::vector<double>& reached,
                         const std::vector<long>& lines) {
  std::string out;
  for (const long line : lines)
    for (std::size_t c = 0; c < setup.correlations.size(); ++c) {
      if (setup.correlations[c].line != line) continue;
      if (!out.empty()) out += ", ";
      out += "line " + std::to_string(line) + " " +
             (std::isfinite(reached[c]) ? three_decimals(reached[c]) : std::string("none (a group without spread)")) +
             " (asked " + asked_text(setup.correlations[c].rho) + ")";
    }
  return out;
}

}  // namespace

double rank_correlation_tolerance(std::uint64_t draws) noexcept {
  // At least one draw is assumed, so that zero draws do not divide by zero: 10000 draws give 2 /
  // 100 = 0.02, and 0 or 1 give 2.
  return 2.0 / std::sqrt(static_cast<double>(std::max<std::uint64_t>(draws, 1)));
}

std::vector<std::string> correlation_messages(const uncertainty_setup& setup, const std::vector<double>& reached,
                                              std::uint64_t draws, std::string_view file_name) {
  std::vector<std::string> out;
  const std::string file(file_name);
  const std::string at = " at " + std::to_string(draws) + (draws == 1 ? " draw" : " draws");
  for (const std::vector<long>& lines : repaired_correlations(setup.groups.size(), setup.correlations))
    out.push_back("note: " + file + ": " + lines_text(lines) +
                  ": these rank correlations can hold together, but the normal scores' correlations the method "
                  "imposes, 2 sin(pi rho / 6), make no correlation matrix: the nearest one was used; reached" +
                  at + ": " + reached_text(setup, reached, lines));
  if (draws < 2) return out;  // one draw has no correlation to reach
  const double tolerance = rank_correlation_tolerance(draws);
  std::vector<long> off;
  // A figure that is not finite is passed over, as no difference can be taken from it; one exactly
  // at the tolerance is not reported.
  for (std::size_t c = 0; c < setup.correlations.size(); ++c)
    if (std::isfinite(reached[c]) && std::fabs(reached[c] - setup.correlations[c].rho) > tolerance)
      off.push_back(setup.correlations[c].line);
  // The setup may hold its correlations in another order than their lines; sorted, both the list
  // of lines and the figures after it ascend.
  std::sort(off.begin(), off.end());
  if (!off.empty())
    out.push_back("warning: " + file + ": " + lines_text(off) + ": the rank correlation" +
                  (off.size() == 1 ? " reached differs" : "s reached differ") +
                  " from the one asked by more than the sampling error" + at + " (" + three_decimals(tolerance) +
                  "): " + reached_text(setup, reached, off));
  return out;
}

}  // namespace ghguncertainty
