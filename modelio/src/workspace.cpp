// The control files both programs read, and the annual record.

#include "modelio/workspace.hpp"

#include "modelio/records.hpp"

namespace modelio {
namespace {

const record_layout& count_layout() {
  static const record_layout l = layout(count_format);
  return l;
}
const record_layout& name_layout() {
  static const record_layout l = layout(name_format);
  return l;
}
const record_layout& numyears_layout() {
  static const record_layout l = layout(numyears_format);
  return l;
}

std::size_t entries(std::int16_t n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

}  // namespace

const record_layout& annual_layout() {
  static const record_layout l = layout(annual_format);
  return l;
}

fuel_parameters read_fuel_parameters() {
  fuel_parameters counts;
  record_file file = open_file(fuel_parameters_path, file_status::old_file);
  read_record(file, count_layout(), counts.numoils);
  read_record(file, count_layout(), counts.numngas);
  read_record(file, count_layout(), counts.numcoal);
  read_record(file, count_layout(), counts.numfiles);
  close_file(file);
  return counts;
}

std::int16_t settle_subproject_count(std::int16_t numfiles, std::string_view label, console& out) {
  // The lowest bit of the two's-complement value: odd for negatives too.
  if ((static_cast<std::uint16_t>(numfiles) & 1u) == 0) {
    const auto n = static_cast<std::int16_t>(numfiles / 2);
    console_line(out, label, n);
    return n;
  }
  console_line(out, odd_count_error);
  return numfiles;
}

project_areas read_project_areas(std::int16_t n) {
  project_areas areas;
  const std::size_t count = entries(n);
  areas.onemfilename.resize(count);
  areas.prodfilename.resize(count);
  areas.numyears.resize(count);
  record_file names = open_file(project_areas_path, file_status::old_file);
  record_file years = open_file(numyears_path, file_status::old_file);
  for (auto& name : areas.onemfilename) read_record(names, name_layout(), name);
  for (auto& name : areas.prodfilename) read_record(names, name_layout(), name);
  for (auto& numyears : areas.numyears) read_record(years, numyears_layout(), numyears);
  close_file(names);
  close_file(years);
  return areas;
}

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
