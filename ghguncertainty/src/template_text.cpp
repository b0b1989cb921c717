// The starting file that --template prints.

#include "ghguncertainty/groups.hpp"

namespace ghguncertainty {

const std::string_view template_text =
    R"(# Processing/uncertainty.txt: which inputs of the working directory are
# uncertain, and how. ghguncertainty reads it; ghgtally does not.
#
# One group of inputs per line:   WHAT  DISTRIBUTION  RANGE
# In each draw a group gets one multiplier, shared by every value, year and
# sub-project it covers. '#' starts a comment; blank lines are skipped.
#
# WHAT is one of
#   production FUEL [SUB-PROJECT]   a fuel's amounts in the production files
#   onsite GAS [SUB-PROJECT]        a gas in the onsite-emission files
#   factor FUEL GAS [ROW]           a gas column (or one row) of a factor table
#   consumption FUEL ROW            one end use's consumption, before the shares
#   midstream FUEL PARAMETER        co2, ch4, n2o or output of a midstream line
#   excluded FUEL                   a fuel's excluded share
# FUEL is oil, gas or coal; GAS is co2, ch4 or n2o; a SUB-PROJECT is its
# number (1 is the first production file) or its production file name as
# Processing/project_areas.txt lists it; without one, every sub-project.
#
# DISTRIBUTION is normal, lognormal, uniform, triangular or pert. RANGE is
# the 95 % range in per cent of the value: 10 means -10 % to +10 %; lognormal
# also takes an uneven range such as -20 +30. triangular and pert take three
# points instead, the least, most likely and greatest change in per cent:
# -20 0 +40. After the range, "mean" puts a lognormal's mean at the value;
# "truncated" cuts at zero one that could give a multiplier at or below zero;
# last, "years independent" (or "years correlated RHO") gives each year its own.
#
# A line may start with a name and a colon (oil_out: production oil normal
# 5); "correlate A B RHO" gives two groups, by name or line number, a rank
# correlation from -1 to 1. Other groups are independent.

production oil      normal 5
production gas      normal 5
production coal     normal 5
onsite co2          normal 10
onsite ch4          lognormal -50 +100
onsite n2o          lognormal -50 +100
factor oil co2      normal 3
factor gas co2      normal 3
factor coal co2     normal 5
factor oil ch4      lognormal -50 +100
factor gas ch4      lognormal -50 +100
factor coal ch4     lognormal -50 +100
midstream oil ch4   lognormal -30 +50
midstream gas ch4   lognormal -30 +50
midstream coal ch4  lognormal -30 +50
excluded oil        uniform 20
# consumption oil 1        triangular 20
# consumption gas 1        pert -10 0 +30
# production oil 2         normal 15
# correlate 31 34 0.5     production oil with onsite co2
)";

}  // namespace ghguncertainty
