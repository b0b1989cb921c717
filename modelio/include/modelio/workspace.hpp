#pragma once
// The working directory both programs share: the three control files, the
// sub-project count rule and the annual record of production, onsite-emission
// and substituted-production files. Every path is relative to the working
// directory.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "modelio/console.hpp"
#include "modelio/fixed_text.hpp"
#include "modelio/layout.hpp"
#include "modelio/record_codec.hpp"
#include "modelio/record_file.hpp"

namespace modelio {

inline constexpr std::string_view fuel_parameters_path = "Processing/fuel_parameters.txt";
inline constexpr std::string_view project_areas_path = "Processing/project_areas.txt";
inline constexpr std::string_view numyears_path = "Processing/numyears.txt";

inline constexpr std::string_view count_format = "(i2)";
inline constexpr std::string_view name_format = "(A24)";
inline constexpr std::string_view numyears_format = "(i3)";
inline constexpr std::string_view annual_format = "(A4,F13.0,F13.0,F13.0)";

// The parsed layouts, built once.
const record_layout& annual_layout();

// The four counts of Processing/fuel_parameters.txt, in file order.
struct fuel_parameters {
  std::int16_t numoils = 0;  // rows of the oil factor table
  std::int16_t numngas = 0;  // rows of the natural gas factor table
  std::int16_t numcoal = 0;  // rows of the coal factor table
  std::int16_t numfiles = 0; // onsite-emission plus production file names
};

// Opens Processing/fuel_parameters.txt, reads its four (i2) records, closes it.
fuel_parameters read_fuel_parameters();

// The sub-project count: numfiles / 2 when even, printed after `label`;
// numfiles itself when odd, with the error line instead, and the run goes on.
//   settle_subproject_count(4, "Sub-project(s) detected:", out) -> 2
//   settle_subproject_count(5, ...) -> 5, after " Error: prod and onem files ..."
std::int16_t settle_subproject_count(std::int16_t numfiles, std::string_view label, console& out);

inline constexpr std::string_view odd_count_error =
    "Error: prod and onem files are not equal in number.   Please correct error, and reprocess model.";

// The sub-project lists, n entries each, paired by position.
struct project_areas {
  std::vector<text24> onemfilename;  // onsite-emission file of sub-project k
  std::vector<text24> prodfilename;  // production file of sub-project k
  std::vector<std::int32_t> numyears;  // annual records processed for sub-project k
};

// Opens Processing/project_areas.txt and Processing/numyears.txt, reads n
// onsite-emission names, n production names and n year counts, closes both.
// With n of zero or less both files are still opened and closed.
project_areas read_project_areas(std::int16_t n);

// One year of a production, onsite-emission or substituted-production file.
// The year is text and is never converted.
struct annual_record {
  text4 year;
  float value1 = 0.0f;  // oil (bbl) | CO2 | substituted oil
  float value2 = 0.0f;  // natural gas (Mcf) | CH4 | substituted gas
  float value3 = 0.0f;  // coal (short tons) | N2O | substituted coal
};

// The items of an annual record, in field order, for the record codec.
std::array<item_target, 4> annual_items(annual_record& record) noexcept;

annual_record read_annual_record(record_file& file);
void write_annual_record(record_file& file, const annual_record& record);

}  // namespace modelio
