// The control files both programs read, and the annual record.

#include "modelio/workspace.hpp"

#include "modelio/error.hpp"
#include "modelio/records.hpp"

namespace modelio {
namespace {

// A negative count becomes 0; cast directly, -1 would turn into the largest size_t and the resize
// would fail.
std::size_t entries(std::int16_t n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

}  // namespace

const record_layout& annual_layout() { return layout_of<annual_format>(); }

// The four counts are told apart by their order in the file alone, so these reads must keep their
// sequence.
fuel_parameters read_fuel_parameters() {
  fuel_parameters counts;
  record_file file = open_file(fuel_parameters_path, file_status::old_file);
  read_record(file, layout_of<count_format>(), counts.numoils);
  read_record(file, layout_of<count_format>(), counts.numngas);
  read_record(file, layout_of<count_format>(), counts.numcoal);
  read_record(file, layout_of<count_format>(), counts.numfiles);
  close_file(file);
  return counts;
}

// An even count is halved, an odd one comes back unhalved with the flag set: 6 gives {3, false}, 7
// gives {7, true}, -4 gives {-2, false}.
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

// An unset variable (null) leaves the default setting without a problem; an empty one is refused,
// since `digits` starts false for it. On refusal only `problem` is filled and `seconds` keeps its
// default.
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
    // Stopping here bounds the value at 864009 however long the text is, so `seconds` cannot
    // overflow. "90000x" stops before its x and is still refused, as too large.
    if (seconds > most) break;
  }
  if (!digits || seconds > most) {
    setting.problem = std::string(pause_seconds_variable) + " is \"" + printable(value) +
                      "\": give the pause as a whole number of seconds from 0 to " + std::to_string(most);
    return setting;
  }
  setting.seconds = static_cast<int>(seconds);
  return setting;
}

// The names file holds all onemfilename entries first, then all prodfilename entries: for n = 2,
// two of the one and then two of the other. The loops must not be merged or swapped. The same
// index in the three vectors belongs to one area.
project_areas read_project_areas(std::int16_t n) {
  project_areas areas;
  const std::size_t count = entries(n);
  areas.onemfilename.resize(count);
  areas.prodfilename.resize(count);
  areas.numyears.resize(count);
  record_file names = open_file(project_areas_path, file_status::old_file);
  record_file years = open_file(numyears_path, file_status::old_file);
  for (auto& name : areas.onemfilename) read_record(names, layout_of<name_format>(), name);
  for (auto& name : areas.prodfilename) read_record(names, layout_of<name_format>(), name);
  for (auto& numyears : areas.numyears) read_record(years, layout_of<numyears_format>(), numyears);
  close_file(names);
  close_file(years);
  return areas;
}

// The targets refer to the fields of `r`, which must outlive them. Their order must match
// annual_layout and the argument order in write_annual_record.
std::array<item_target, 4> annual_items(annual_record& r) noexcept {
  return {item(r.year), item(r.value1), item(r.value2), item(r.value3)};
}

annual_record read_annual_record(record_file& file) {
  annual_record r;
  read_record_items(file, annual_layout(), annual_items(r));
  return r;
}

void write_annual_record(record_file& file, const annual_record& r) {
  write_record(file, annual_layout(), r.year, r.value1, r.value2, r.value3);
}

}  // namespace modelio
