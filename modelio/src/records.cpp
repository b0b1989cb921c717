// read_record and write_record: the record codec on an open file, turning
// the end of the file or a bad field into the one error.

#include "modelio/records.hpp"

namespace modelio {

void read_record_items(record_file& file, const record_layout& layout,
                       std::span<const item_target> items) {
  if (!file.is_open() || file.status() != file_status::old_file)
    fail({file.name(), file.records() + 1}, "cannot read: the file is not open for reading");
  std::string_view record;
  if (!file.next_record(record)) fail({file.name(), file.records() + 1}, "end of file: the record is missing");
  const record_problem problem = decode_record(record, layout, items);
  if (!problem.ok()) {
    const field_descriptor& field = layout.fields[problem.field];
    fail({file.name(), file.records(), problem.first_column, problem.last_column},
         std::string(problem_text(problem.problem)) + " \"" + std::string(problem.text) + "\" for " +
             descriptor_text(field) + " in " + layout.format);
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
