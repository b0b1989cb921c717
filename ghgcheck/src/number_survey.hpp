#pragma once
// How the numbers of one file are written, line by line, for the findings
// that need the file's other lines to tell a slip from a habit: a line
// shifted against the others, a number that ends short of its field's last
// column where the others end there, a value without the decimal point its
// column otherwise has. Findings that one line shows on its own (a comma in a
// number, a blank inside one, a year that is not four digits) are made here
// too, so that a shifted line gets one finding and not one per field.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ghgcheck/report.hpp"
#include "modelio/layout.hpp"

namespace ghgcheck::detail {

// One I or F field of a record that read, as written.
struct written_number {
  std::size_t field = 0;  // its index in the layout
  std::string name;       // "oil", "CO2 factor"
  std::string columns;    // the field's columns as found
  int first = 0;          // 1-based: the field's first and last column
  int last = 0;
  // The written number that holds the field's last nonblank column, which
  // may run on past the field (a line shifted right) or stop short of its
  // last column (shifted left): its text and 1-based columns.
  std::string token;
  int token_first = 0;
  int token_last = 0;
  bool digits = false;       // a digit among the field's columns
  bool point = false;        // a '.' among them
  bool inner_blank = false;  // a blank between two nonblank columns
  int implied = 0;           // the F field's implied decimals (0: none, or an I field)
  std::string descriptor;    // "F8.6"
  std::string value;         // as it reads: "0.01021", "1100"
  std::string written;       // the token as the same descriptor reads it alone; empty if it cannot
  bool zero = false;         // reads as 0, with or without a point
};

struct surveyed_line {
  long line = 0;
  std::string format;                   // the layout, so that lines of one layout are compared
  std::vector<written_number> numbers;  // the fields that read, up to the first comma
  std::size_t number_fields = 0;        // the layout's I and F fields
  std::string year;                     // the first field, when it holds a year
  bool has_year = false;
  std::vector<finding> commas;   // a comma in a number ends it: one finding per number
  bool comma_separated = false;  // a line of comma-separated values: its finding is in `commas`
  // Numbers split between two number fields, neither of which they fill (a
  // file written with other field widths): one finding each, given when
  // nothing else is found on the line.
  std::vector<finding> splits;
};

// Surveys one record that `layout` has read. `bad_field` marks the fields
// that could not be read (already errors): they are left out. The record's
// first field is taken as a year of four digits when `year_first`.
surveyed_line survey_record(std::string_view file, long line, std::string_view record,
                            const modelio::record_layout& layout, std::span<const std::string_view> field_names,
                            const std::vector<bool>& bad_field, bool year_first);

class number_survey {
 public:
  void add(surveyed_line line) { lines_.push_back(std::move(line)); }

  // The findings of every line surveyed, in line order, pointing into `file`.
  std::vector<finding> findings(std::string_view file) const;

 private:
  std::vector<surveyed_line> lines_;
};

}  // namespace ghgcheck::detail
