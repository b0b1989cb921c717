#pragma once
// What a run says of the rank correlations it imposed: where it had to put
// in the nearest correlation matrix to the normal scores' (correlation.hpp,
// repaired_correlations), the rank correlations reached beside those asked;
// and, for any set, a warning where they differ by more than the draws'
// sampling error.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ghguncertainty/groups.hpp"

namespace ghguncertainty {

// The largest difference of a reached rank correlation from the one asked
// that sampling alone explains: 2 / sqrt(draws), about two of its standard
// errors (1 / sqrt(draws) for independent draws, less for correlated ones).
double rank_correlation_tolerance(std::uint64_t draws) noexcept;

// One line per repaired set and one per set with a correlation off by more
// than the tolerance, for standard error; `reached` in the order of
// setup.correlations, `file_name` as the user sees it:
//   note: ws/Processing/uncertainty.txt: lines 4, 5 and 6: these rank correlations can hold together, but the
//   normal scores' correlations the method imposes, 2 sin(pi rho / 6), make no correlation matrix: the nearest
//   one was used; reached at 10000 draws: line 4 -0.497 (asked -0.5), line 5 -0.452 (asked -0.45), line 6
//   -0.501 (asked -0.5)
//   warning: ws/Processing/uncertainty.txt: line 4: the rank correlation reached differs from the one asked
//   by more than the sampling error at 1000 draws (0.063): line 4 0.812 (asked 0.9)
std::vector<std::string> correlation_messages(const uncertainty_setup& setup, const std::vector<double>& reached,
                                              std::uint64_t draws, std::string_view file_name);

}  // namespace ghguncertainty
