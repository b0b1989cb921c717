// The control files both programs read, and the annual record.

#include "modelio/workspace.hpp"

#include <cstdlib>

#include "modelio/error.hpp"
#include "modelio/records.hpp"

namespace modelio {
namespace {

// A zero or negative count means no entries. Casting a negative one straight to size_t would ask
// for an enormous vector.
std::size_t entries(std::int16_t n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

}  // namespace

const record_layout& annual_layout() { return layout_of<annual_format>(); }

fuel_parameters read_fuel_parameters() {
  // With no file named as the source of the demand, the error for a short file says that 4 counts
  // "are read", followed by this detail.
  constexpr record_demand four{
      4, "count", {}, 0, " (rows of the oil, natural gas and coal tables, then the number of file names)"};
  fuel_parameters counts;
  record_file file = open_file(fuel_parameters_path, file_status::old_file);
  // The four reads share one open file and each takes the next record, so their order is the order
  // of the lines in the file.
  read_record(file, reading_of<oil_rows_record>(four), counts.numoils);
  read_record(file, reading_of<natural_gas_rows_record>(four), counts.numngas);
  read_record(file, reading_of<coal_rows_record>(four), counts.numcoal);
  read_record(file, reading_of<file_count_record>(four), counts.numfiles);
  close_file(file);
  return counts;
}

// An even number of file names is halved, an odd one is kept whole and flagged: 6 gives 3 and
// false, 5 gives 5 and true.
subproject_count settle_subproject_count(std::int16_t numfiles) noexcept {
  // The lowest bit of the two's-complement value: odd for negatives too.
  if ((static_cast<std::uint16_t>(numfiles) & 1u) == 0) return {static_cast<std::int16_t>(numfiles / 2), false};
  return {numfiles, true};
}

void print_subproject_count(console& out, const subproject_count& count, std::string_view label) {
  if (count.odd)
    console_line(out, odd_count_error);
  else
    console_line(out, label, count.n);
}

pause_setting pause_seconds_from(const char* text) {
  pause_setting setting;
  if (text == nullptr) return setting;
  const std::string_view value(text);
  constexpr int most = 86400;
  long seconds = 0;
  bool digits = !value.empty();
  for (const char ch : value) {
    if (ch < '0' || ch > '9') {
      digits = false;
      break;
    }
    seconds = seconds * 10 + (ch - '0');
    // Stopping as soon as the limit is passed keeps the sum far from overflow however long the
    // text is. "99999x" stops here before its "x" is seen, and is still refused below because
    // 99999 is over 86400.
    if (seconds > most) break;
  }
  // Refuses empty text, signs, blanks and other non-digits as well as large numbers. The setting
  // then carries the problem and its default seconds.
  if (!digits || seconds > most) {
    setting.problem = std::string(pause_seconds_variable) + " is \"" + printable(value) +
                      "\": give the pause as a whole number of seconds from 0 to " + std::to_string(most);
    return setting;
  }
  setting.seconds = static_cast<int>(seconds);
  return setting;
}

pause_setting pause_seconds_from_environment() {
  // getenv needs a terminated string, which a string_view does not promise, hence the copy.
  const std::string variable(pause_seconds_variable);
  return pause_seconds_from(std::getenv(variable.c_str()));
}

void pause_after(run_io& io, paused_line line, int seconds) {
  for (int i = 0; i < pauses_after(line); ++i) pause_after_line(io, seconds);
}

// For n = 3 this reads six names and three year counts. When n is zero or less both files are
// still opened, but no record is read.
project_areas read_project_areas(std::int16_t n, bool odd_count) {
  project_areas areas;
  const std::size_t count = entries(n);
  areas.onemfilename.resize(count);
  areas.prodfilename.resize(count);
  areas.numyears.resize(count);
  record_file names = open_file(project_areas_path, file_status::old_file);
  record_file years = open_file(numyears_path, file_status::old_file);
  // Both lists are as long as line 4 of fuel_parameters.txt says.
  const record_demand names_demand{static_cast<long>(2 * count), "name", fuel_parameters_path, 4,
                                   odd_count ? " (its odd count is taken as the number of sub-projects)" : ""};
  const record_demand years_demand{static_cast<long>(count), "year count", fuel_parameters_path, 4,
                                   " (one per sub-project)"};
  const record_reading onsite_name = reading_of<onsite_name_record>(names_demand);
  const record_reading production_name = reading_of<production_name_record>(names_demand);
  const record_reading year_count = reading_of<numyears_record>(years_demand);
  // The names file holds the whole block of onsite names before the production names, so these two
  // loops cannot be merged or swapped.
  for (auto& name : areas.onemfilename) read_record(names, onsite_name, name);
  for (auto& name : areas.prodfilename) read_record(names, production_name, name);
  for (auto& numyears : areas.numyears) read_record(years, year_count, numyears);
  close_file(names);
  close_file(years);
  return areas;
}

// The items are targets inside r, in the order of the record's fields, so r must outlive their
// use.
std::array<item_target, 4> annual_items(annual_record& r) noexcept {
  return {item(r.year), item(r.value1), item(r.value2), item(r.value3)};
}

annual_record read_annual_record(record_file& file, const record_reading& reading) {
  annual_record r;
  read_record_items(file, reading, annual_items(r));
  return r;
}

void write_annual_record(record_file& file, const annual_record& r) {
  write_record(file, annual_layout(), r.year, r.value1, r.value2, r.value3);
}

}  // namespace modelio
