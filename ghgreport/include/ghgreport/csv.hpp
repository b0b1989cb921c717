#pragma once
// Report/stages.csv: one row per sub-project, stage and year, with a header
// row, in standard CSV (RFC 4180: comma-separated, CRLF line ends, a field
// quoted when it holds a comma, a double quote, a line break or a blank at
// either end, a double quote inside doubled):
//   subproject,tag,production_file,name,stage,year,co2e_t,co2_t,ch4_t,n2o_t
//   1,bakk,Production/prod_bakk.txt,Bakken,total,2015,15373099.,14016150.,51940.,196.
// `name` is the sub-project's display name (modelio/display_names.hpp), empty
// when it has none.
// The value columns carry the mass unit (--unit, "t" by default).
// Values are the stage files' texts, trimmed of blanks, never reformatted:
// Infinity, NaN and asterisks stay as written. The year keeps all four
// characters as written.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ghgreport/stage_data.hpp"

namespace ghgreport {

// How the CSV files name a value column, blanks in the unit made '_':
// value_column("co2e", "t") -> "co2e_t", value_column("co2e", "kt CO2e") -> "co2e_kt_CO2e".
std::string value_column(std::string_view gas_column, std::string_view unit);

// "subproject,tag,production_file,name,stage,year,co2e_t,co2_t,ch4_t,n2o_t" for "t".
std::string stages_csv_header(std::string_view unit);

// The whole file: the header row, then sub-projects in order, each stage in
// the order total, upstream, midstream, downstream, each year in file order.
std::string stages_csv(const workspace_stages& workspace, std::string_view unit);

}  // namespace ghgreport

namespace ghgreport {

// Reading CSV that another program wrote: records split by RFC 4180, line
// ends CRLF or LF, a last record without one accepted. `line` is where a
// record starts (1-based), for messages.
struct csv_record {
  std::size_t line = 0;
  std::vector<std::string> fields;
};
struct csv_text {
  std::vector<csv_record> records;
  std::size_t problem_line = 0;  // 0 when the text is well-formed
  std::string problem;
};
//   "a,\"b,c\"\r\nd\n" -> {1: [a, b,c]}, {2: [d]}
//   "a\"b\n"           -> problem at line 1: a quote inside an unquoted field
csv_text parse_csv(std::string_view text);

}  // namespace ghgreport
