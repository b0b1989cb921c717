// read_record and write_record: the record codec on an open file, turning
// the end of the file or a bad field into the one error. The messages are
// built here, and only when a read fails.

#include "modelio/records.hpp"

namespace modelio {
namespace {

// What was wrong with a field, in plain words.
std::string_view what_is_wrong(field_problem problem) noexcept {
  switch (problem) {
    case field_problem::malformed_integer: return "is not a whole number";
    case field_problem::integer_overflow: return "is a whole number out of range";
    case field_problem::malformed_real:
    case field_problem::none: break;
  }
  return "is not a number";
}

// "missing: Processing/numyears.txt line 1 asks for 12 years; the file has 10"
std::string missing_cause(const record_demand& demand, long records_in_file) {
  std::string cause = "missing: ";
  if (demand.count > 0 && !demand.noun.empty()) {
    const std::string counted = std::to_string(demand.count) + " " + std::string(demand.noun) +
                                (demand.count == 1 ? "" : "s");
    if (!demand.by_file.empty()) {
      cause += std::string(demand.by_file) + " line " + std::to_string(demand.by_line) + " asks for " + counted;
    } else {
      cause += counted + (demand.count == 1 ? " is read" : " are read");
    }
    cause += demand.detail;
    cause += "; ";
  }
  cause += records_in_file == 0 ? std::string("the file is empty")
                                : "the file has " + std::to_string(records_in_file);
  return cause;
}

}  // namespace

void read_record_items(record_file& file, const record_reading& reading, std::span<const item_target> items) {
  if (!file.is_open() || file.status() != file_status::old_file)
    fail({file.name(), file.records() + 1}, "cannot read: the file is not open for reading");
  std::string_view record;
  if (!file.next_record(record)) fail({file.name(), file.records() + 1}, missing_cause(reading.demand, file.records()));
  const record_layout& layout = reading.layout;
  if (reading.exact_width && record.size() != static_cast<std::size_t>(layout.width())) {
    fail({file.name(), file.records()},
         std::string(record.size() < static_cast<std::size_t>(layout.width()) ? "cut short: " : "too long: ") +
             std::to_string(record.size()) + " columns where " + layout.format + " has " +
             std::to_string(layout.width()));
  }
  const record_problem problem = decode_record(record, layout, items);
  if (!problem.ok()) {
    const field_descriptor& field = layout.fields[problem.field];
    std::string name;
    if (problem.field < reading.field_names.size()) name = reading.field_names[problem.field];
    fail({file.name(), file.records(), problem.first_column, problem.last_column, std::move(name)},
         "\"" + std::string(problem.text) + "\" " + std::string(what_is_wrong(problem.problem)) + " (" +
             descriptor_text(field) + " in " + layout.format + ")");
  }
}

void write_record_items(record_file& file, const record_layout& layout,
                        std::span<const item_value> items) {
  if (!file.is_open() || file.status() != file_status::unknown_file)
    fail({file.name(), file.records() + 1}, "cannot write: the file is not open for writing");
  // Built in place in the file's own buffer: no copy, no allocation. The items
  // are checked first, so that no half-built record is ever left there.
  check_items(layout, items);
  file.append_record(static_cast<std::size_t>(layout.width()),
                     [&](char* place) { encode_record_into(place, layout, items); });
}

}  // namespace modelio
