#pragma once
// The record rules of the system in one header: layouts, fields, files,
// console lines and the one error type, with read_record and write_record
// over typed items.
//
//   const modelio::record_reading production =   // the fields of workspace_files.hpp
//       modelio::reading_of<modelio::production_record>({12, "year", modelio::numyears_path, 1});
//   auto file = modelio::open_file("Production/prod_a.txt", modelio::file_status::old_file);
//   modelio::text4 year; float oil, gas, coal;
//   modelio::read_record(file, production, year, oil, gas, coal);

#include <array>
#include <span>
#include <string_view>

#include "modelio/console.hpp"
#include "modelio/error.hpp"
#include "modelio/fields.hpp"
#include "modelio/fixed_text.hpp"
#include "modelio/layout.hpp"
#include "modelio/record_codec.hpp"
#include "modelio/record_file.hpp"

#include "modelio/record_format.hpp"

namespace modelio {

// Why a run reads the records of a file, for the message when the file ends
// too soon: `count` records, each one `noun` (plural: an "s" added), asked
// for by line `by_line` of the file `by_file`, or, when `by_file` is empty,
// by the layout of the file itself. `detail` follows the count.
//   {12, "year", "Processing/numyears.txt", 1}
//       -> "Processing/numyears.txt line 1 asks for 12 years"
//   {3, "line", {}, 0, " (oil, natural gas, coal)"}
//       -> "3 lines are read (oil, natural gas, coal)"
// Nothing is formatted unless a read fails.
struct record_demand {
  long count = 0;
  std::string_view noun{};
  std::string_view by_file{};
  long by_line = 0;
  std::string_view detail{};
};

// What a read needs besides its file and items: the layout, the plain name of
// each field (for the message about a field that cannot be read), why the
// record is expected (for the message when it is missing) and whether it
// must fill the layout exactly. Built once per file and passed by reference:
// a read costs nothing more for it.
struct record_reading {
  const record_layout& layout;
  std::span<const std::string_view> field_names;  // one per field, or none
  record_demand demand;
  // A file the programs write themselves holds records of exactly the
  // layout's width; a shorter one was cut (a run stopped in the middle of
  // it), a longer one is not the program's. Hand-written files leave this
  // off: there a short line reads as blanks and columns past the layout are
  // not read.
  bool exact_width = false;
};

// The reading of a record in one use, its layout parsed once for the run.
template <const auto& Fields>
record_reading reading_of(record_demand demand = {}) {
  static const record_layout parsed = layout(Fields.format().text());
  return {parsed, Fields.names(), demand};
}

// Consumes exactly one record of a file opened "old" and stores one value in
// each item. The end of the file or a field its descriptor cannot read is a
// model_error naming the file, the record, the columns, the field and the
// text found, in plain words first and the format after them:
//   Production/prod_a.txt: record 5, columns 5-17 (oil produced): "   186O000." is not a number
//       (F13.0 in (A4,F13.0,F13.0,F13.0))
//   Production/prod_a.txt: record 11: missing: Processing/numyears.txt line 1 asks for 12 years;
//       the file has 10
// With exact_width, a record of another width is one too:
//   Production/totl_a.txt: record 7: cut short: 29 columns where (A4,F14.0,F14.0,F14.0,F14.0) has 60
//   Production/totl_a.txt: record 7: too long: 75 columns where (A4,F14.0,F14.0,F14.0,F14.0) has 60
void read_record_items(record_file& file, const record_reading& reading, std::span<const item_target> items);

// Writes exactly one record to a file opened "unknown".
void write_record_items(record_file& file, const record_layout& layout,
                        std::span<const item_value> items);

template <class... Items>
void read_record(record_file& file, const record_reading& reading, Items&... items) {
  const std::array<item_target, sizeof...(Items)> targets{item(items)...};
  read_record_items(file, reading, targets);
}

template <class... Items>
void write_record(record_file& file, const record_layout& layout, const Items&... items) {
  const std::array<item_value, sizeof...(Items)> values{value_of(items)...};
  write_record_items(file, layout, values);
}

}  // namespace modelio
