#pragma once
// ghguncertainty's results as tables of typed columns, with the values its
// result files hold (a number is the double its CSV text reads back to), for
// the package to hand to pandas without going through the files' text. Each
// table's columns are those of its file's header, in its order; a column's
// type is fixed by its name, never by what it holds.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "ghguncertainty/groups.hpp"
#include "ghguncertainty/inputs.hpp"
#include "ghguncertainty/monte_carlo.hpp"

namespace ghgmodel {

// Whole numbers (counts, sub-project numbers, lines), reals, true/false, texts.
using table_column =
    std::variant<std::vector<std::int64_t>, std::vector<double>, std::vector<bool>, std::vector<std::string>>;

struct result_table {
  std::string name;  // "summary", "drivers", "trend", "inventory"
  std::vector<std::string> column_names;
  std::vector<table_column> columns;
};

// Report/uncertainty.csv, Report/uncertainty-drivers.csv,
// Report/uncertainty-trend.csv and Report/uncertainty-inventory.csv as
// tables, in that order. The rows of all
// sub-projects have the sub-project number 0 and an empty production file.
// `percentiles`: the names of those the run asked (run_settings'
// percentile_names), whose columns end the summary and the trend as in the files.
std::vector<result_table> uncertainty_tables(const ghguncertainty::workspace_inputs& in,
                                             const std::vector<ghguncertainty::group>& groups,
                                             const ghguncertainty::monte_carlo_result& r,
                                             const std::vector<std::string>& percentiles = {});

}  // namespace ghgmodel
