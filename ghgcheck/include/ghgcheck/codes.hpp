#pragma once
// The kinds of finding, each with its short stable code and its severity.
// A code names one kind for good: it is how a modeller accepts a finding in
// Processing/accepted_findings.txt and how findings.csv sorts them, so a
// code is never reused for another kind. The severity follows from the
// consequence: an error is a finding after which the numbers are wrong
// beyond reasonable doubt (or a program stops); a warning is what a modeller
// may mean. docs/ghgcheck.md lists every code with the reason for its severity.

#include <array>
#include <cstdint>
#include <string_view>

namespace ghgcheck {

enum class severity : std::uint8_t {
  error,
  warning
};

struct finding_kind {
  std::string_view code;
  severity level;
  std::string_view title;  // what the docs list it as
};

namespace kinds {
using enum severity;
// Files and records: what the programs stop at.
inline constexpr finding_kind cannot_open{"GC101", error, "an input cannot be opened for reading"};
inline constexpr finding_kind record_missing{"GC102", error, "a record the programs read is missing"};
inline constexpr finding_kind unreadable_field{"GC103", error, "a field its descriptor cannot read"};
inline constexpr finding_kind read_refused{"GC104", error, "a read the system refuses, or a record far too long"};
inline constexpr finding_kind changed_while_checked{"GC106", error, "a table that changed while it was checked"};
inline constexpr finding_kind odd_file_count{"GC107", error, "an odd number of file names"};
inline constexpr finding_kind onsite_is_production{"GC108", error, "an onsite-emission file that is the production file"};
// Outputs.
inline constexpr finding_kind output_unwritable{"GC111", error, "an output that cannot be opened for writing"};
inline constexpr finding_kind output_is_input{"GC112", error, "an output that is an input"};
inline constexpr finding_kind output_shared{"GC113", error, "an output that another sub-project also writes"};
inline constexpr finding_kind output_elsewhere{"GC114", warning, "an output outside the working directory or through a link"};
// How numbers are written: a field that reads as another number than the one written.
inline constexpr finding_kind byte_order_mark{"GC201", error, "a byte-order mark"};
inline constexpr finding_kind misread_shift{"GC202", error, "a line or number out of place, read as another number"};
inline constexpr finding_kind harmless_shift{"GC203", warning, "a line or number out of line, read as written"};
inline constexpr finding_kind inner_blank{"GC204", error, "a blank inside a number"};
inline constexpr finding_kind missing_point{"GC205", error, "a value without the decimal point its column has"};
inline constexpr finding_kind decimal_comma{"GC206", error, "a decimal comma"};
inline constexpr finding_kind grouped_digits{"GC207", error, "digits grouped by commas"};
inline constexpr finding_kind comma_in_number{"GC208", error, "a comma inside a number"};
inline constexpr finding_kind csv_line{"GC209", error, "a line of comma-separated values"};
inline constexpr finding_kind not_a_year{"GC210", error, "a year text that is not a year"};
inline constexpr finding_kind tab_in_text{"GC211", warning, "a tab in a text field"};
inline constexpr finding_kind split_number{"GC212", error, "a number split between two fields"};
// Counts and names.
inline constexpr finding_kind name_too_long{"GC301", warning, "a name past column 24"};
inline constexpr finding_kind longer_than_count{"GC302", warning, "a table or list longer than its count"};
inline constexpr finding_kind names_differ{"GC303", warning, "paired names that differ"};
inline constexpr finding_kind lists_swapped{"GC304", error, "the halves of project_areas.txt swapped"};
inline constexpr finding_kind tag_inside_name{"GC305", warning, "a production name whose stage tag lands inside it"};
// Values.
inline constexpr finding_kind zero_consumption{"GC401", warning, "a consumption column that sums to 0"};
inline constexpr finding_kind zero_output{"GC402", warning, "a national output of 0"};
inline constexpr finding_kind share_out_of_range{"GC403", error, "an excluded share outside 0 to 1"};
inline constexpr finding_kind rates_not_100{"GC404", warning, "a rate column that does not sum to 100"};
inline constexpr finding_kind years_differ{"GC405", warning, "production and onsite years that differ"};
inline constexpr finding_kind asterisks{"GC406", error, "a value that would be written as asterisks"};
inline constexpr finding_kind not_finite{"GC407", warning, "a value that would be written as Infinity or NaN"};
// Plausibility: numbers that read as written but are very likely wrong.
inline constexpr finding_kind onsite_intensity{"GC501", warning, "onsite CO2e per unit of energy far from published intensities"};
inline constexpr finding_kind year_jump{"GC502", warning, "a year 5 times or more off the running median of its series"};
inline constexpr finding_kind factor_out_of_range{"GC503", warning, "a factor far outside the published range for its unit"};
inline constexpr finding_kind factor_off_range{"GC504", warning, "a factor outside the published range for its unit"};
inline constexpr finding_kind midstream_intensity{"GC505", warning, "a national midstream intensity outside its plausibility band"};
inline constexpr finding_kind onsite_gas_intensity{"GC506", warning, "one onsite gas per unit of energy outside its plausibility band"};
inline constexpr finding_kind series_step{"GC507", warning, "a lasting step of 5 times or more between two years"};
// Processing/accepted_findings.txt.
inline constexpr finding_kind stale_acceptance{"GC601", warning, "an acceptance that matches no finding"};
inline constexpr finding_kind error_not_acceptable{"GC602", warning, "an acceptance of an error, which stays an error"};
inline constexpr finding_kind bad_acceptance{"GC603", warning, "an acceptance line that cannot be read"};
// Processing/uncertainty.txt.
inline constexpr finding_kind uncertainty_refused{"GC701", error, "an uncertainty file that ghguncertainty refuses"};
inline constexpr finding_kind uncertainty_missing{"GC702", error, "no uncertainty file where ghguncertainty is checked for"};
// Processing/display_names.txt, which only ghgreport reads.
inline constexpr finding_kind bad_display_name{"GC801", warning, "a display-name line that cannot be read"};
inline constexpr finding_kind display_name_unknown{"GC802", warning, "a display name for a tag no sub-project has"};
}  // namespace kinds

// Every kind, in code order.
inline constexpr std::array all_kinds{
    kinds::cannot_open,
    kinds::record_missing,
    kinds::unreadable_field,
    kinds::read_refused,
    kinds::changed_while_checked,
    kinds::odd_file_count,
    kinds::onsite_is_production,
    kinds::output_unwritable,
    kinds::output_is_input,
    kinds::output_shared,
    kinds::output_elsewhere,
    kinds::byte_order_mark,
    kinds::misread_shift,
    kinds::harmless_shift,
    kinds::inner_blank,
    kinds::missing_point,
    kinds::decimal_comma,
    kinds::grouped_digits,
    kinds::comma_in_number,
    kinds::csv_line,
    kinds::not_a_year,
    kinds::tab_in_text,
    kinds::split_number,
    kinds::name_too_long,
    kinds::longer_than_count,
    kinds::names_differ,
    kinds::lists_swapped,
    kinds::tag_inside_name,
    kinds::zero_consumption,
    kinds::zero_output,
    kinds::share_out_of_range,
    kinds::rates_not_100,
    kinds::years_differ,
    kinds::asterisks,
    kinds::not_finite,
    kinds::onsite_intensity,
    kinds::year_jump,
    kinds::factor_out_of_range,
    kinds::factor_off_range,
    kinds::midstream_intensity,
    kinds::onsite_gas_intensity,
    kinds::series_step,
    kinds::stale_acceptance,
    kinds::error_not_acceptable,
    kinds::bad_acceptance,
    kinds::uncertainty_refused,
    kinds::uncertainty_missing,
    kinds::bad_display_name,
    kinds::display_name_unknown,
};

// The kind of `code`, or null when no kind has it.
constexpr const finding_kind* kind_of(std::string_view code) noexcept {
  for (const finding_kind& k : all_kinds)
    if (k.code == code) return &k;
  return nullptr;
}

}  // namespace ghgcheck
