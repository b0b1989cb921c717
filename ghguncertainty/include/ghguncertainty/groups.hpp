#pragma once
// Processing/uncertainty.txt: which inputs are uncertain and how. One group
// of inputs per line, each with a distribution given as its 95 % range in
// per cent of the value; '#' starts a comment, blank lines are skipped:
//   production oil                 normal 10        every sub-project's oil
//   production gas 2               lognormal -20 +30
//   onsite ch4 Production/prod_bakk.txt  lognormal 50
//   factor coal co2                uniform 5        the whole CO2 column
//   factor oil ch4 3               triangular 40    one row of it
//   consumption gas 4              normal 15        one end use's consumption
//   midstream oil output           normal 5         co2, ch4, n2o or output
//   excluded coal                  uniform 50
// In each draw a group has one multiplier, shared by every value, year and
// sub-project it covers, unless a production or onsite line ends with
// `years independent` or `years correlated RHO` (`years same` is the
// default): then each year has its own. A group may be given a name before a colon, and
// two groups a rank correlation, each named by its name or its line:
//   oil_output: production oil     normal 8
//   correlate oil_output 14 0.6    line 14's group moves with oil_output
// (two groups of the same years words; those that change from year to
// year are correlated within each year).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ghguncertainty/correlation.hpp"
#include "modelio/workspace_files.hpp"

namespace ghguncertainty {

using modelio::fuel;

using modelio::uncertainty_path;  // the file the groups are read from

enum class gas : std::uint8_t {
  co2,
  ch4,
  n2o
};

enum class group_kind : std::uint8_t {
  production,   // a fuel's amount in production files
  onsite,       // a gas in onsite-emission files
  factor,       // a gas column of a fuel's factor table, converted as the accounting uses it
  consumption,  // one end use's consumption (value 1 as read), before the shares are formed
  midstream,    // a field of a fuel's midstream line as read, before the intensities are derived
  excluded,     // a fuel's excluded share
};

enum class midstream_field : std::uint8_t {
  process_co2,
  process_ch4,
  process_n2o,
  national_output
};

enum class distribution_kind : std::uint8_t {
  normal,
  lognormal,
  uniform,
  triangular,
  pert
};

// Two ways to give a spread, both in per cent of the value:
// - a 95 % range (normal, lognormal, uniform, triangular P): 2.5 % of the
//   weight below 1 - lower/100 and 2.5 % above 1 + upper/100; only
//   lognormal takes an uneven range;
// - three points (triangular MIN MODE MAX, pert MIN MODE MAX): the least,
//   the most likely and the greatest multiplier, 1 + percent/100 each.
// A lognormal with `mean_at_value` keeps the width of its range (the ratio
// of its ends) but has its mean, not its median, at 1. One with
// `truncated_at_zero` is the distribution cut at zero: drawn only above it.
struct distribution {
  distribution_kind kind = distribution_kind::normal;
  double lower_percent = 0.0;
  double upper_percent = 0.0;
  bool three_point = false;
  double minimum_percent = 0.0;
  double most_likely_percent = 0.0;
  double maximum_percent = 0.0;
  bool mean_at_value = false;
  bool truncated_at_zero = false;
};

// How a group's error behaves from one year to the next (production and
// onsite groups only; the national tables are one set for every year):
// - same: one multiplier for every year (a factor's error, systematic);
// - independent: each year its own multiplier, drawn independently;
// - correlated: each year its own multiplier, the normal scores of
//   successive years correlated by year_rho (an AR(1) series):
//   z_y = rho z_(y-1) + sqrt(1 - rho^2) e_y, m_y = F^-1(Phi(z_y)).
// The years are those of all sub-projects together, in the order they first
// appear (sub-project 1's, then any new ones of sub-project 2, ...), so a
// group over every sub-project gives one year's multiplier to all of them.
enum class year_behaviour : std::uint8_t {
  same,
  independent,
  correlated
};

struct group {
  std::string text;  // the line without its comment, blanks folded to one, commas as ';'
  long line = 0;     // in the file
  std::string name;  // before the colon; empty when the line gives none
  group_kind kind = group_kind::production;
  fuel which_fuel = fuel::oil;                           // all but onsite
  gas which_gas = gas::co2;                              // onsite, factor
  midstream_field field = midstream_field::process_co2;  // midstream
  std::size_t subproject = 0;                            // production, onsite: 1-based, 0 for every sub-project
  std::size_t row = 0;                                   // factor (0 for every row), consumption: 1-based
  distribution spread;
  year_behaviour years = year_behaviour::same;
  double year_rho = 0.0;  // correlated: from one year to the next, -1 to 1
  bool yearly() const noexcept { return years != year_behaviour::same; }
};

// What a line may refer to: the production file names (trimmed), in
// sub-project order, and the rows of the oil, natural gas and coal tables.
struct workspace_shape {
  std::vector<std::string> production_names;
  std::size_t rows[3] = {0, 0, 0};
};

// What the file asks for: the groups in line order, and the correlations
// between them in line order.
struct uncertainty_setup {
  std::vector<group> groups;
  std::vector<correlation> correlations;
};

// The groups and correlations of `text`. A bad line raises a model_error
//   Processing/uncertainty.txt: line 3, column 12: unknown fuel "oill": oil, gas or coal
// naming `file_name` as given; correlations that cannot hold together name
// their lines:
//   Processing/uncertainty.txt: line 22, column 1: the correlations of lines 20, 21 and 22 cannot hold together: ...
uncertainty_setup parse_uncertainty(std::string_view text, std::string_view file_name, const workspace_shape& shape);

// The groups of parse_uncertainty, every line checked.
std::vector<group> parse_groups(std::string_view text, std::string_view file_name,
                                const workspace_shape& shape);

// Reads modelio's working directory file uncertainty_path and parses it.
uncertainty_setup read_uncertainty(const workspace_shape& shape);
std::vector<group> read_groups(const workspace_shape& shape);

// A starting file for --template: every kind of group, commented.
extern const std::string_view template_text;

}  // namespace ghguncertainty
