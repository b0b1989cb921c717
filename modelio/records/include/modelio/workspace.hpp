#pragma once
// The working directory both programs share: the three control files, the
// sub-project count rule and the annual record of production, onsite-emission
// and substituted-production files. Every path is relative to the working
// directory.

#include <array>
#include <string>
#include <cstdint>
#include <string_view>
#include <vector>

#include "modelio/console.hpp"
#include "modelio/fixed_text.hpp"
#include "modelio/layout.hpp"
#include "modelio/record_codec.hpp"
#include "modelio/record_file.hpp"
#include "modelio/records.hpp"
#include "modelio/workspace_files.hpp"

namespace modelio {

// The parsed layout of annual records, built once.
const record_layout& annual_layout();

// The four counts of Processing/fuel_parameters.txt, in file order.
struct fuel_parameters {
  std::int16_t numoils = 0;   // rows of the oil factor table
  std::int16_t numngas = 0;   // rows of the natural gas factor table
  std::int16_t numcoal = 0;   // rows of the coal factor table
  std::int16_t numfiles = 0;  // onsite-emission plus production file names
};

// Opens Processing/fuel_parameters.txt, reads its four (i2) records, closes it.
fuel_parameters read_fuel_parameters();

// The sub-project count: numfiles / 2 when numfiles is even; numfiles itself
// when it is odd (negative values too), and the run goes on with it.
//   settle_subproject_count(4)  -> {2, false}
//   settle_subproject_count(5)  -> {5, true}
//   settle_subproject_count(-3) -> {-3, true}
struct subproject_count {
  std::int16_t n = 0;
  bool odd = false;
};
subproject_count settle_subproject_count(std::int16_t numfiles) noexcept;

// The programs print the count after their own label when it is even, and
// this line instead when it is odd.
inline constexpr std::string_view odd_count_error =
    "Error: prod and onem files are not equal in number.   Please correct error, and reprocess model.";
void print_subproject_count(console& out, const subproject_count& count, std::string_view label);

// fuelswap's pause length from the text of FUELSWAP_PAUSE_SECONDS (null when
// the variable is unset): a whole number from 0 to 86400, or a problem that
// says what is wrong.
//   pause_seconds_from(nullptr) -> 5     pause_seconds_from("0") -> 0
//   pause_seconds_from("2.5")   -> problem
struct pause_setting {
  int seconds = default_pause_seconds;
  std::string problem;  // empty when the setting is usable
};
pause_setting pause_seconds_from(const char* text);
// The same from the environment: the one place that reads the variable.
pause_setting pause_seconds_from_environment();

// The pauses the schedule puts after `line`, each `seconds` long and each
// after a flush of the console (pause_after_line).
void pause_after(run_io& io, paused_line line, int seconds);

// The sub-project lists, n entries each, paired by position.
struct project_areas {
  std::vector<text24> onemfilename;    // onsite-emission file of sub-project k
  std::vector<text24> prodfilename;    // production file of sub-project k
  std::vector<std::int32_t> numyears;  // annual records processed for sub-project k
};

// Opens Processing/project_areas.txt and Processing/numyears.txt, reads n
// onsite-emission names, n production names and n year counts, closes both.
// With n of zero or less both files are still opened and closed. `odd_count`
// says that n is line 4 of fuel_parameters.txt taken as it stands, for the
// message when a list runs out.
project_areas read_project_areas(std::int16_t n, bool odd_count = false);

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

// The reading of the records of sub-project k (1-based) in a production,
// onsite-emission or stage file: `numyears` years, as line k of
// Processing/numyears.txt asks.
template <const auto& Fields>
record_reading annual_reading(std::int32_t numyears, std::size_t k) {
  return reading_of<Fields>({numyears, "year", numyears_path, static_cast<long>(k)});
}

// `reading` is that of production_record or onsite_record (see annual_reading).
annual_record read_annual_record(record_file& file, const record_reading& reading);
void write_annual_record(record_file& file, const annual_record& record);

}  // namespace modelio
