#pragma once
// What both charts write into their SVG: coordinates, text, the stages'
// colours and legend swatches.

#include <array>
#include <string>
#include <string_view>

#include "modelio/workspace_files.hpp"

namespace ghgreport::svg {

// The stacked stages, in drawing order, each with its legend words and colour.
struct stacked_style {
  modelio::stage which;
  std::string_view legend;
  std::string_view colour;
};
inline constexpr std::array<stacked_style, 3> stacked{{
    {modelio::stage::upstream, "Upstream (onsite)", "#1b9e77"},
    {modelio::stage::midstream, "Midstream (processing)", "#d95f02"},
    {modelio::stage::downstream, "Downstream (consumption)", "#7570b3"},
}};
inline constexpr std::string_view total_colour = "#111111";
inline constexpr std::string_view mark_colour = "#c0392b";

// A coordinate with one decimal, no trailing ".0": 12.25 -> "12.3", -0.04 -> "0".
void put(std::string& out, double v);

// ` name="v"` with v as put() writes it.
void attr(std::string& out, std::string_view name, double v);

// A <text> element at (x, y), `text` escaped; `extra` goes into the tag as is.
void append_text(std::string& out, double x, double y, std::string_view anchor, std::string_view text,
                 std::string_view extra = {});

// How far the next legend entry starts after one whose words are `words`,
// drawn at a swatch's width plus a gap: the same step for every entry.
double legend_step(std::string_view words) noexcept;

// A legend swatch square at x, its words after it, on the line at y.
void append_swatch(std::string& out, double x, double y, std::string_view colour, std::string_view words);

// The stacked stages' swatches in their order from x on the line at y, as
// every chart's legend begins; returns the x after the last.
double append_stage_swatches(std::string& out, double x, double y);

}  // namespace ghgreport::svg
