#pragma once
// The record rules of the system in one header: layouts, fields, files,
// console lines and the one error type, with read_record and write_record
// over typed items.
//
//   const auto& annual = modelio::layout_of<modelio::annual_format>();  // workspace_files.hpp
//   auto file = modelio::open_file("Production/prod_a.txt", modelio::file_status::old_file);
//   modelio::text4 year; float oil, gas, coal;
//   modelio::read_record(file, annual, year, oil, gas, coal);

#include <array>
#include <span>

#include "modelio/console.hpp"
#include "modelio/error.hpp"
#include "modelio/fields.hpp"
#include "modelio/fixed_text.hpp"
#include "modelio/layout.hpp"
#include "modelio/record_codec.hpp"
#include "modelio/record_file.hpp"

namespace modelio {

// Consumes exactly one record of a file opened "old" and stores one value in
// each item. The end of the file or a field its descriptor cannot read is a
// model_error naming the file, the record, the columns and the text found.
void read_record_items(record_file& file, const record_layout& layout,
                       std::span<const item_target> items);

// Writes exactly one record to a file opened "unknown".
void write_record_items(record_file& file, const record_layout& layout,
                        std::span<const item_value> items);

template <class... Items>
void read_record(record_file& file, const record_layout& layout, Items&... items) {
  const std::array<item_target, sizeof...(Items)> targets{item(items)...};
  read_record_items(file, layout, targets);
}

template <class... Items>
void write_record(record_file& file, const record_layout& layout, const Items&... items) {
  const std::array<item_value, sizeof...(Items)> values{value_of(items)...};
  write_record_items(file, layout, values);
}

}  // namespace modelio
