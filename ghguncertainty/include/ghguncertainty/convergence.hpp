#pragma once
// Whether the draws are enough: for each sub-project's total CO2e over its
// years and for that of all sub-projects, the 95 % confidence intervals of
// p2.5 and p97.5 against the half-range (p97.5 - p2.5) / 2. An interval
// wider than a tenth of the half-range is wide: the range's ends are not
// known to better than some 5 % of it. The width of an interval shrinks as
// 1 / sqrt(draws), so the draws that would make it a tenth are about
// draws x (width / (0.1 x half-range))^2. An interval without an outer bound
// (too few draws for one) starts from 2900, what a normal-shaped result
// needs.
//
// The width measured is itself a draw: taken at face value, a quarter of
// the runs at the count it gives were still too wide (over 200 seeds of the
// example at 1000 draws, bench/run_draw_suggestion_rate.sh). So the count
// suggested is half as much again: then 9 of 400 were (2.2 %), against 1 of
// 400 at twice the count, which costs a third more draws than 1.5 times.

#include <cstdint>
#include <string>
#include <vector>

#include "ghguncertainty/inputs.hpp"
#include "ghguncertainty/monte_carlo.hpp"

namespace ghguncertainty {

inline constexpr double widest_stable_interval = 0.1;  // of the half-range
inline constexpr double suggestion_margin = 1.5;       // the draws suggested, over those the width asks for

// The draws after which `summary`'s wider tail interval would be a tenth of
// the half-range, times suggestion_margin, in two figures rounded up; 0 when
// it is already, or when the result has no spread (or is not a number).
std::uint64_t draws_for_stable_range(const spread_summary& summary, std::uint64_t draws);

// One line per wide result, for standard error:
//   warning: sub-project 1 (Production/prod_bakk.txt): the 95 % range of the total over the years is not yet
//   stable at 1000 draws: the confidence interval of its p97.5 is 18 % of the half-range wide (10 % is stable);
//   about 3300 draws would do (--draws)
std::vector<std::string> convergence_warnings(const workspace_inputs& in, const monte_carlo_result& r);

}  // namespace ghguncertainty
