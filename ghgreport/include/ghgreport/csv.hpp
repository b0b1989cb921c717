#pragma once
// Report/stages.csv: one row per sub-project, stage and year, with a header
// row, in standard CSV (RFC 4180: comma-separated, CRLF line ends, a field
// quoted when it holds a comma, a double quote, a line break or a blank at
// either end, a double quote inside doubled):
//   subproject,production_file,stage,year,co2e,co2,ch4,n2o
//   1,Production/prod_bakk.txt,total,2015,15373099.,14016150.,51940.,196.
// Values are the stage files' texts, trimmed of blanks, never reformatted:
// Infinity, NaN and asterisks stay as written. The year keeps all four
// characters as written.

#include <string>
#include <string_view>

#include "ghgreport/stage_data.hpp"

namespace ghgreport {

inline constexpr std::string_view csv_header = "subproject,production_file,stage,year,co2e,co2,ch4,n2o";

// Appends one field, quoted when it needs to be:
//   abc -> abc   a,b -> "a,b"   say "hi" -> "say ""hi"""   (blank)15 -> "(blank)15"
void append_csv_field(std::string& out, std::string_view field);

// The whole file: the header row, then sub-projects in order, each stage in
// the order total, upstream, midstream, downstream, each year in file order.
std::string stages_csv(const workspace_stages& workspace);

}  // namespace ghgreport
