// One record against a layout: where each field's columns lie, and the
// conversion of every field to or from its item.

#include <cstring>
#include <limits>
#include <stdexcept>

#include "modelio/record_codec.hpp"

namespace modelio {
namespace {

// Items that do not fit the layout are an error in the calling code, so they throw; bad characters
// in a record are reported as a record_problem instead.
[[noreturn]] void mismatch(const record_layout& layout, const char* what) {
  throw std::logic_error(std::string("items do not match the layout ") + layout.format + ": " + what);
}

}  // namespace

// Finds the columns of one field and how far the next one lies. For an I5 field at 0 in "12,345"
// the five columns are "12,34"; the comma at 2 cuts them to "12" and taken becomes 3, so the next
// field starts at "345". Without a comma taken stays the full width even where the record ends
// sooner.
field_place next_field_place(std::string_view record, const field_descriptor& field, std::size_t start) noexcept {
  const auto width = static_cast<std::size_t>(field.width);
  field_place place;
  place.start = start;
  // substr throws when the start lies past the end, which would end the program in this noexcept
  // function. A field beyond a short record gets empty columns instead, which read as 0 or as
  // blanks.
  place.columns = start < record.size() ? record.substr(start, width) : std::string_view{};
  place.taken = width;
  // In an A field a comma is ordinary text and ends nothing.
  if (field.kind != field_kind::text) {
    // A comma ends an I or F field early; the next field starts after it.
    if (const auto comma = place.columns.find(','); comma != std::string_view::npos) {
      place.columns = place.columns.substr(0, comma);
      place.taken = comma + 1;
      place.ended_by_comma = true;
    }
  }
  return place;
}

namespace {

// Converts every field in order and hands each problem to `report`.
template <class Report>
void decode_fields(std::string_view record, const record_layout& layout,
                   std::span<const item_target> items, Report&& report) {
  // Checked before the loop, since items is indexed by the field number.
  if (items.size() != layout.fields.size()) mismatch(layout, "count");
  std::size_t pos = 0;  // 0-based column where the next field starts
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    const field_descriptor& field = layout.fields[i];
    const item_target& target = items[i];
    const field_place place = next_field_place(record, field, pos);
    const std::size_t start = place.start;
    const std::string_view columns = place.columns;
    const std::size_t taken = place.taken;
    // The step depends on the columns alone, not on the conversion, so a malformed field does not
    // shift or stop the ones after it.
    pos += taken;

    field_problem problem = field_problem::none;
    switch (field.kind) {
      case field_kind::text:
        // The target pointer carries no type of its own; the kind is what makes the cast below
        // valid, here and in the other cases.
        if (target.kind != item_target::type::text) mismatch(layout, "A field needs a text");
        read_text_field(columns, field.width, static_cast<char*>(target.target), target.length);
        break;
      case field_kind::real: {
        if (target.kind != item_target::type::real) mismatch(layout, "F field needs a real");
        const auto r = read_real_field(columns, field.decimals);
        // On a problem the item keeps the value it had before.
        if (r.ok()) *static_cast<float*>(target.target) = r.value;
        problem = r.problem;
        break;
      }
      case field_kind::integer: {
        // The item, not the descriptor, sets the range: 40000 in an I5 field overflows an int16
        // item but fits an int32 one.
        if (target.kind == item_target::type::int16) {
          const auto r = read_integer_field(columns, std::numeric_limits<std::int16_t>::min(),
                                            std::numeric_limits<std::int16_t>::max());
          if (r.ok()) *static_cast<std::int16_t*>(target.target) = static_cast<std::int16_t>(r.value);
          problem = r.problem;
        } else if (target.kind == item_target::type::int32) {
          const auto r = read_integer_field(columns, std::numeric_limits<std::int32_t>::min(),
                                            std::numeric_limits<std::int32_t>::max());
          if (r.ok()) *static_cast<std::int32_t*>(target.target) = r.value;
          problem = r.problem;
        } else {
          mismatch(layout, "I field needs an integer");
        }
        break;
      }
    }
    if (problem != field_problem::none) {
      record_problem found;
      found.problem = problem;
      found.field = i;
      found.first_column = static_cast<int>(start + 1);
      // Columns are reported counting from 1, both ends included: start 5 with 3 taken gives 6 to
      // 8. An ending comma counts in this range but is left out of the text. Taking nothing still
      // names one column, so the last never precedes the first.
      found.last_column = static_cast<int>(start + (taken == 0 ? 1 : taken));
      found.text = columns;
      report(found);
    }
  }
}

}  // namespace

record_problem decode_record(std::string_view record, const record_layout& layout,
                             std::span<const item_target> items) {
  record_problem first;
  decode_fields(record, layout, items, [&first](const record_problem& p) {
    // Later problems are dropped, but decoding goes on, so the remaining good fields still reach
    // their items.
    if (first.ok()) first = p;
  });
  return first;
}

void decode_record_each(std::string_view record, const record_layout& layout,
                        std::span<const item_target> items,
                        const std::function<void(const record_problem&)>& report) {
  decode_fields(record, layout, items, report);
}

// Makes the same count and kind tests as encode_record_into without writing anything, so a
// mismatch can be found before any output is touched.
void check_items(const record_layout& layout, std::span<const item_value> items) {
  if (items.size() != layout.fields.size()) mismatch(layout, "count");
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto want = layout.fields[i].kind == field_kind::text   ? item_value::type::text
                      : layout.fields[i].kind == field_kind::real ? item_value::type::real
                                                                  : item_value::type::integer;
    if (items[i].kind != want) mismatch(layout, "an item of the wrong kind");
  }
}

// The caller provides layout.width() characters at place; no line feed or terminator is added.
void encode_record_into(char* place, const record_layout& layout, std::span<const item_value> items) {
  if (items.size() != layout.fields.size()) mismatch(layout, "count");
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    const field_descriptor& field = layout.fields[i];
    const item_value& item = items[i];
    switch (field.kind) {
      case field_kind::text:
        if (item.kind != item_value::type::text) mismatch(layout, "A field needs a text");
        put_text_field(place, field.width, item.text);
        break;
      case field_kind::real:
        if (item.kind != item_value::type::real) mismatch(layout, "F field needs a real");
        put_real_field(place, field.width, field.decimals, item.real);
        break;
      case field_kind::integer:
        if (item.kind != item_value::type::integer) mismatch(layout, "I field needs an integer");
        put_integer_field(place, field.width, item.integer);
        break;
    }
    // Each put function fills exactly the field's width, with asterisks for a number that does not
    // fit and by cutting a text that is too long, so the next field's place never depends on the
    // values.
    place += field.width;
  }
}

void encode_record(std::string& out, const record_layout& layout, std::span<const item_value> items) {
  // Kept as an offset because resize may move the characters; the record goes after whatever the
  // string already holds.
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(layout.width()));
  encode_record_into(out.data() + at, layout, items);
}

}  // namespace modelio
