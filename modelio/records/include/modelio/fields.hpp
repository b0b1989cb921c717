#pragma once
// Field readers and writers of the record rules. Readers never end the run:
// like a from_chars parser they give a value or a problem, and the record
// layer (record_codec.hpp) decides what a problem means. The workspace checker
// uses them directly.

#include <cstdint>
#include <string>
#include <string_view>

#include "modelio/layout.hpp"

namespace modelio {

enum class field_problem : std::uint8_t {
  none,
  malformed_integer,  // not an optional sign followed by digits
  malformed_real,     // not a number under the F rules
  integer_overflow,   // does not fit its item
};

template <class T>
struct field_result {
  T value{};
  field_problem problem = field_problem::none;

  constexpr bool ok() const noexcept { return problem == field_problem::none; }
};

// What a problem is called in messages: "malformed integer", ...
std::string_view problem_text(field_problem problem) noexcept;

// I input. Blanks are ignored wherever they stand; a field of blanks (or of a
// sign alone) gives 0. The value must lie in [min, max].
//   read_integer_field(" 4", -32768, 32767)  -> 4
//   read_integer_field("1.5", ...)            -> malformed_integer
field_result<std::int32_t> read_integer_field(std::string_view columns, std::int32_t min,
                                              std::int32_t max) noexcept;

// F input with `decimals` implied decimals, converted straight to the nearest
// single-precision value (never through double).
//   "  123" F5.1 -> 12.3     " 12.3" F5.1 -> 12.3     "  1.5E2" F7.0 -> 150
//   "1.5-3" F5.0 -> 0.0015   "  1 234" F7.0 -> 1234   "-" F7.0 -> 0
//   "-Inf" -> -infinity      "nan" -> NaN (no sign)   "abc" -> malformed_real
field_result<float> read_real_field(std::string_view columns, int decimals) noexcept;

// A input of a w-column field into a text of length `length`: the last
// `length` columns when w >= length, else the w columns followed by blanks.
// `columns` may be shorter than w when the record ended early; the missing
// columns are blanks.
void read_text_field(std::string_view columns, int width, char* target, std::size_t length) noexcept;

// Output. Each appends exactly `width` characters to `out`.
//   F w.0: whole number from the exact value, "-0." for negatives rounding to
//   zero, NaN / Infinity / -Infinity right-aligned, w asterisks when too long.
//     write_real_field(out, 14, 0, 123.4f) -> "          123."
//     write_real_field(out, 14, 0, 2.0e13f) -> "**************"
void write_real_field(std::string& out, int width, int decimals, float value);
void write_integer_field(std::string& out, int width, std::int64_t value);
//   A w of a text of length L: as is when L == w, right-aligned when L < w,
//   the first w characters when L > w.
void write_text_field(std::string& out, int width, std::string_view text);

// The same, into exactly `width` characters at `field`.
void put_real_field(char* field, int width, int decimals, float value);
void put_integer_field(char* field, int width, std::int64_t value);
void put_text_field(char* field, int width, std::string_view text);

}  // namespace modelio
