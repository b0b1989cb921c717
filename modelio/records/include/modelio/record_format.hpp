#pragma once
// A record format that the system names in its code, checked when the program
// is built: a malformed string does not compile, the way {fmt} refuses a bad
// format string.
//
//   inline constexpr modelio::record_format annual_format{"(A4,F13.0,F13.0,F13.0)"};
//   const modelio::record_layout& l = modelio::layout_of<annual_format>();  // parsed once
//   inline constexpr modelio::record_format bad{"(A4,F13)"};               // error: not a constant

#include <array>
#include <cstddef>
#include <string_view>

#include "modelio/layout.hpp"

namespace modelio {

class record_format {
 public:
  template <std::size_t N>
  consteval record_format(const char (&text)[N]) : text_(text, N - 1) {  // NOLINT: implicit on purpose
    std::size_t fields = 0;
    if (!scan_format(text_, [&](const field_descriptor&) { ++fields; }).ok())
      throw "malformed record format";  // reached only while compiling: the build stops here
    fields_ = fields;
  }

  constexpr std::string_view text() const noexcept { return text_; }
  constexpr std::size_t field_count() const noexcept { return fields_; }

  // The width of field `index` (0-based), for sizes known at build time:
  //   stage_format.field_width(1) == 14
  constexpr int field_width(std::size_t index) const noexcept {
    int width = 0;
    std::size_t i = 0;
    scan_format(text_, [&](const field_descriptor& f) {
      if (i++ == index) width = f.width;
    });
    return width;
  }

 private:
  std::string_view text_;
  std::size_t fields_ = 0;
};

// A record format in a given use, with the plain name of each of its fields
// as messages show it ("oil produced", "CO2 factor"). One format can serve
// several files, each with its own names: the annual record holds oil, gas
// and coal in a production file but CO2, CH4 and N2O in an onsite-emission
// file. A count of names other than the format's fields, or an empty name,
// does not compile.
//
//   inline constexpr modelio::record_fields production_record{
//       annual_format, {"year", "oil produced", "natural gas produced", "coal produced"}};
template <std::size_t N>
class record_fields {
 public:
  consteval record_fields(const record_format& format, const std::string_view (&names)[N])
      : format_(format) {
    if (format.field_count() != N) throw "the names do not match the fields of the format";
    for (std::size_t i = 0; i < N; ++i) {
      if (names[i].empty()) throw "a field without a name";
      names_[i] = names[i];
    }
  }

  constexpr const record_format& format() const noexcept { return format_; }
  constexpr const std::array<std::string_view, N>& names() const noexcept { return names_; }

 private:
  record_format format_;
  std::array<std::string_view, N> names_{};
};

// The layout of a named format, parsed on first use and kept for the run.
template <const record_format& Format>
const record_layout& layout_of() {
  static const record_layout parsed = layout(Format.text());
  return parsed;
}

}  // namespace modelio
