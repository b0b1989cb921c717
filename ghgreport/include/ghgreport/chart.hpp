#pragma once
// The chart of one sub-project: CO2e by year as inline SVG, upstream,
// midstream and downstream stacked (positive values upwards from zero,
// negative ones downwards), the total drawn over them as a line, with axes,
// tick labels, a legend and a visible mark on every year whose values are not
// numbers. In such a year the stages that have values are still drawn, and
// each one that has none gets a square in its colour. When the 95 % range of
// the total is known it is drawn as a band around the line. Few years are drawn as bars; when a bar would be narrower than a
// few pixels the stages become stepped areas, one path per stage either way,
// so a chart of 999 years stays light. Year labels are thinned to a readable
// number.
//
// The SVG carries data-subproject="k"; each drawn series is a path with
// data-series="upstream" | "midstream" | "downstream" | "total", each gap
// mark a rect with data-gap, each stage without a value a path with
// data-missing="upstream" | ..., and the band a path with data-series="band",
// so that a test can find what was drawn.

#include <cstddef>
#include <string>
#include <string_view>

#include "ghgreport/stage_data.hpp"
#include "ghgreport/summary.hpp"
#include "ghgreport/uncertainty.hpp"

namespace ghgreport {

// A value range widened to round tick steps of 1, 2, 2.5 or 5 times a power
// of ten, about `ticks` of them; an empty range becomes [0, 1]:
//   nice_scale(0, 19762102, 5) -> low 0, high 20000000, step 5000000
//   nice_scale(-3, 7, 5)       -> low -4, high 8, step 2
struct axis_scale {
  double low = 0.0;
  double high = 1.0;
  double step = 1.0;
};
axis_scale nice_scale(double low, double high, int ticks);

// The unit tick labels are given in, and its word for the axis title
// (see scaled_unit):
//   15e6 -> 1e6 "million"   950 -> 1 ""   2e12 -> 1e12 "trillion"
struct axis_unit {
  double size = 1.0;
  std::string_view words;
};
axis_unit unit_for(double largest_magnitude) noexcept;

// The mass unit scaled by `size` (1, 1e3, ... 1e12) for the axis title. A
// unit of the tonne's ladder takes the next prefix, so that no title reads
// "million kt"; any other unit keeps its text and gains the power of ten:
//   (1e6, "t") -> "Mt"   (1e6, "kt") -> "Gt"   (1e3, "lb") -> "lb × 10^3"   (1, "kt") -> "kt"
std::string scaled_unit(double size, std::string_view mass_unit);

// Every how many years a label is written so that at most `max_labels`
// appear: 1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, ...
//   year_label_step(12, 15) -> 1   year_label_step(999, 15) -> 100
std::size_t year_label_step(std::size_t years, std::size_t max_labels) noexcept;

struct chart_extras {
  std::string_view unit = "t";                // the mass unit, on the value axis
  const subproject_spread* spread = nullptr;  // the band, when known
  // What the reader must know before trusting the chart ("incomplete: 4 of
  // 10 years", "inputs: 1 error"): the chart is framed in red and says it,
  // in a <g data-mark> element. Empty: no mark.
  std::string_view mark{};
};

// Appends the <svg> element of the sub-project's chart.
void append_chart(std::string& html, const subproject_stages& subproject, const subproject_summary& summary,
                  const chart_extras& extras = {});

}  // namespace ghgreport
