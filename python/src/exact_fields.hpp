#pragma once
// Records written so that the programs read back exactly what was written.
// The programs' own writer rounds reals to the field's decimals (F13.0
// writes whole numbers), which is right for their outputs but would lose the
// fraction of an input; here each real gets the shortest text that its F
// field reads back to the same bits: "178.9", ".05444", "1.5e-7", or digits
// with implied decimals ("2550" in F6.2 for 25.5). Every field written is
// read back by modelio's own field readers before it is accepted.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "modelio/error.hpp"
#include "modelio/layout.hpp"
#include "modelio/record_codec.hpp"

namespace ghgmodel {

// The shortest text, right-aligned in the field's columns, that
// modelio::read_real_field reads back to `value` (any NaN for a NaN);
// nothing when none fits:
//   exact_real_text(178.9f, F5.1)  -> "178.9"     exact_real_text(25.5f, F6.2) -> "  2550"
//   exact_real_text(178.93f, F5.1) -> nothing
std::optional<std::string> exact_real_text(float value, const modelio::field_descriptor& field);

// One record of `items` in `layout`, texts at their full length. A value
// that its field cannot hold is a model_error at `where` (file and record),
// with the field's columns and its name from `names`:
//   Processing/overall_parameters.txt: record 1, columns 1-5 (national CO2 of oil refining):
//       178.93 cannot be written in F5.1 so that it reads back the same
std::string exact_record(const modelio::record_layout& layout, std::span<const std::string_view> names,
                         std::span<const modelio::item_value> items, const modelio::failure_place& where);

}  // namespace ghgmodel
