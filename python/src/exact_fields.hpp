#pragma once
// Records written so that the programs read back exactly what was written.
// The programs' own writer rounds reals to the field's decimals (F13.0
// writes whole numbers), which is right for their outputs but would lose the
// fraction of an input; here each real gets the plainest text that its F
// field reads back to the same bits: "178.9", "0.05444", "1.5e-7", and only
// when no text with a point fits, digits with implied decimals ("123456" in
// F6.2 for 1234.56). Every field written is read back by modelio's own
// field readers before it is accepted.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "modelio/error.hpp"
#include "modelio/layout.hpp"
#include "modelio/record_codec.hpp"

namespace ghgmodel {

// The plainest text with a point, right-aligned in the field's columns,
// that modelio::read_real_field reads back to `value` (any NaN for a NaN),
// else digits with implied decimals; nothing when none fits. With
// `blank_first`, a text that leaves its first column blank comes first (a
// field with another to its left):
//   exact_real_text(178.9f, F5.1)   -> "178.9"     exact_real_text(0.0f, F6.2) -> "    0."
//   exact_real_text(1234.56f, F6.2) -> "123456"    exact_real_text(178.93f, F5.1) -> nothing
//   exact_real_text(34000000.0f, F9.0, true) -> "    3.4e7" (else "34000000.")
std::optional<std::string> exact_real_text(float value, const modelio::field_descriptor& field,
                                           bool blank_first = false);

// One record of `items` in `layout`, texts at their full length. A value
// that its field cannot hold is a model_error at `where` (file and record),
// with the field's columns and its name from `names`:
//   Processing/overall_parameters.txt: record 1, columns 1-5 (national CO2 of oil refining):
//       178.93 cannot be written in F5.1 so that it reads back the same
std::string exact_record(const modelio::record_layout& layout, std::span<const std::string_view> names,
                         std::span<const modelio::item_value> items, const modelio::failure_place& where);

}  // namespace ghgmodel
