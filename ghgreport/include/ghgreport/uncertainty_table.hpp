#pragma once
// The page's section on uncertainty the way an inventory reports it: for
// each sub-project and for all together, the total CO2e over the years
// (ghgtally's estimate), the ends of its 95 % range as -% and +% of the
// estimate, and the change from the base year to the last year with its
// 95 % range, in per cent of the base year's total (from
// Report/uncertainty-trend.csv, when current; for all sub-projects, to the
// last year every sub-project has). A line says when the draws
// were too few for stable ranges: when the confidence interval of an end of
// a total's range is wider than a tenth of its half-range.

#include <string>
#include <string_view>

#include "ghgreport/stage_data.hpp"
#include "ghgreport/uncertainty.hpp"

namespace ghgreport {

// "-7.1 %" / "+8.0 %": a percentage of the estimate, one decimal, signed;
// an em dash when the estimate is 0 or either is not a number.
std::string percent_of(double part, double estimate);

// Whether a range's ends are known to a tenth of its half-range; true when
// the file gives no confidence intervals.
bool range_is_stable(const spread& s);

void append_uncertainty_table(std::string& out, const workspace_stages& workspace, const uncertainty_results& u,
                              std::string_view unit);

}  // namespace ghgreport
