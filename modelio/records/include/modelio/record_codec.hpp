#pragma once
// One record <-> the items of a layout. The items name where each value goes
// (read) or what is written (write), one per field and in field order.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "modelio/fields.hpp"
#include "modelio/fixed_text.hpp"
#include "modelio/layout.hpp"

namespace modelio {

// A place that receives one value of a record.
struct item_target {
  enum class type : std::uint8_t {
    int16,
    int32,
    real,
    text
  };
  type kind;
  void* target;
  std::size_t length = 0;  // texts only
};

inline item_target item(std::int16_t& v) noexcept { return {item_target::type::int16, &v}; }
inline item_target item(std::int32_t& v) noexcept { return {item_target::type::int32, &v}; }
inline item_target item(float& v) noexcept { return {item_target::type::real, &v}; }
template <std::size_t N>
item_target item(fixed_text<N>& t) noexcept {
  return {item_target::type::text, t.chars.data(), N};
}

// A value to be written.
struct item_value {
  enum class type : std::uint8_t {
    integer,
    real,
    text
  };
  type kind;
  std::int64_t integer = 0;
  float real = 0.0f;
  std::string_view text;
};

inline item_value value_of(std::int16_t v) noexcept { return {item_value::type::integer, v, 0.0f, {}}; }
inline item_value value_of(std::int32_t v) noexcept { return {item_value::type::integer, v, 0.0f, {}}; }
inline item_value value_of(float v) noexcept { return {item_value::type::real, 0, v, {}}; }
template <std::size_t N>
item_value value_of(const fixed_text<N>& t) noexcept {
  return {item_value::type::text, 0, 0.0f, t.view()};
}

// Where one field of a record lies. Fields follow one another from column 1;
// a comma ends an I or F field early, and the next field starts after it.
struct field_place {
  std::size_t start = 0;     // 0-based column where the field starts
  std::string_view columns;  // its columns as found (shorter at the end of the record)
  std::size_t taken = 0;     // columns it occupies, its comma included
  bool ended_by_comma = false;
};

// The place of `field` when it starts at column `start` (0-based) of `record`;
// the next field starts at start + taken. The one rule the record reader uses.
field_place next_field_place(std::string_view record, const field_descriptor& field, std::size_t start) noexcept;

// Where a record could not be read.
struct record_problem {
  field_problem problem = field_problem::none;
  std::size_t field = 0;  // 0-based index of the field
  int first_column = 0;   // 1-based columns the field took
  int last_column = 0;
  std::string_view text;  // the columns as found

  constexpr bool ok() const noexcept { return problem == field_problem::none; }
};

// Converts the fields of one record (the line without its line ending) into
// the items. A record shorter than the layout reads as if filled with blanks;
// a comma ends an I or F field early and the next field starts after it.
// Items whose field is bad are left as they were; later fields are still read.
// Returns the first problem met, if any.
record_problem decode_record(std::string_view record, const record_layout& layout,
                             std::span<const item_target> items);

// The same conversion, reporting every field its descriptor cannot read, in
// field order, instead of the first alone; decode_record is this with a sink
// that keeps the first. The problem's text views `record`.
//   "2015 12x4 , abc" with (A4,F13.0,F13.0,F13.0): columns 5-11 " 12x4 ",
//   then columns 12-24 " abc" (the comma moved the third field forward).
void decode_record_each(std::string_view record, const record_layout& layout,
                        std::span<const item_target> items,
                        const std::function<void(const record_problem&)>& report);

// Appends one record (no line ending) for the items.
void encode_record(std::string& out, const record_layout& layout, std::span<const item_value> items);
// Throws std::logic_error when the items do not match the layout's fields
// (a fault of the calling code, never of the data).
void check_items(const record_layout& layout, std::span<const item_value> items);
// The same into exactly layout.width() characters at `place`.
void encode_record_into(char* place, const record_layout& layout, std::span<const item_value> items);

}  // namespace modelio
