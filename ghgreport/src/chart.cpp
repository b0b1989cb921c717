// The SVG chart of one sub-project: stacked stages, the total over them.

#include "ghgreport/chart.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "ghgreport/html_text.hpp"
#include "ghgreport/number_text.hpp"
#include "svg.hpp"

namespace ghgreport {
namespace {

using modelio::stage;
using svg::append_text;

// The drawing, in SVG user units; the page scales it to its width.
constexpr double view_width = 960.0;
constexpr double view_height = 406.0;
// The plot is 856 units wide (88 to 944) and 286 high (60 to 346); the margins hold the legend
// rows, the value labels and the year labels, so moving an edge means checking the text placed
// outside it.
constexpr double plot_left = 88.0;
constexpr double plot_right = 944.0;
constexpr double plot_top = 60.0;
constexpr double plot_bottom = 346.0;
constexpr double legend_y = 20.0;         // the stages and the total
constexpr double second_legend_y = 40.0;  // gaps and the band, when drawn
constexpr double year_label_y = 364.0;
constexpr double year_title_y = 394.0;

// The number of intervals aimed at, not a promise: nice_scale rounds the step up and the ends
// outwards, so the drawn count varies.
constexpr int value_ticks = 5;
constexpr std::size_t max_year_labels = 16;
// With 856 units of plot, 214 years still give a slot of exactly 4.0 and are drawn as bars; 215
// years give 3.98 and become areas.
constexpr double narrowest_bar_slot = 4.0;  // below this the stages become stepped areas
constexpr double bar_share = 0.72;          // of a year's slot
constexpr std::size_t most_total_points = 60;
constexpr std::size_t most_hover_years = 150;
// A slot falls below this beyond 428 years (856 / 2); the tint of a gap is then wider than its
// year, so that it can still be seen.
constexpr double gap_least_width = 2.0;

// The largest magnitude drawn: three stages of the largest float stacked fit
// within it. A value beyond it (a band read from a file) is not drawn, so
// that the axis, its rounding and its ticks stay finite.
constexpr double largest_drawn = 4.0 * static_cast<double>(std::numeric_limits<float>::max());
bool drawable(double v) noexcept { return std::fabs(v) <= largest_drawn; }  // false for NaN
// More ticks than any rounded scale gives; the tick loop stops there whatever
// the scale holds.
constexpr int most_value_ticks = 4 * value_ticks + 4;

using svg::attr;
using svg::put;
using svg::stacked;
using svg::total_colour;
constexpr std::string_view gap_colour = svg::mark_colour;
// An upper limit: append_gap_marks shrinks the squares with the slot, down to 3 units.
constexpr double missing_mark_size = 8.0;

// One year's column: each stacked stage that has a value from `low` to
// `high`, positive values above zero and negative ones below it. A stage
// without a value is left out of the stack and marked; the others are drawn.
struct column {
  // Set as well when only the total lacks a value; `missing` covers the three stacked stages
  // alone.
  bool gap = false;               // some stage, the total included, has no value
  std::array<bool, 3> missing{};  // by stacked stage
  std::array<double, 3> low{};
  std::array<double, 3> high{};
  bool total_drawn = false;
  // Filled even when total_drawn is false, so test that flag before using it; the same goes for
  // the band's ends and `band`.
  double total = 0.0;
  bool band = false;  // the 95 % range of the total is known
  double band_low = 0.0;
  double band_high = 0.0;
};

// Maps a record's position and a value to SVG coordinates. For 10 years a slot is 85.6 wide and
// the first centre lies at 88 + 42.8 = 130.8.
class geometry {
 public:
  geometry(std::size_t years, axis_scale scale)
      : slot_((plot_right - plot_left) / static_cast<double>(std::max<std::size_t>(years, 1))),
        scale_(scale) {}
  double slot() const noexcept { return slot_; }
  double left(std::size_t i) const noexcept { return plot_left + slot_ * static_cast<double>(i); }
  double centre(std::size_t i) const noexcept { return left(i) + slot_ / 2.0; }
  double y(double v) const noexcept {
    // SVG's y grows downwards, so a value is measured up from plot_bottom: on a scale from 0 to 20
    // million, 15 million gives 346 - 0.75 * 286 = 131.5. The scale's high must be above its low,
    // or this divides by zero.
    return plot_bottom - (v - scale_.low) / (scale_.high - scale_.low) * (plot_bottom - plot_top);
  }

 private:
  double slot_;
  axis_scale scale_;
};

// Builds the stacks that the scale and the drawing functions share. Stages are taken in the order
// of `stacked`: values 100, -30 and 50 give the spans 0 to 100, -30 to 0 and 100 to 150, so a
// negative value never eats into the positive stack.
std::vector<column> columns_of(const subproject_stages& sub, const subproject_spread* spread) {
  // year_count() is the shortest of the four files, which keeps index r valid in each of them
  // below.
  std::vector<column> columns(sub.year_count());
  for (std::size_t r = 0; r < columns.size(); ++r) {
    column& c = columns[r];
    const stage_value& total = sub[stage::total].years[r][gas::co2e];
    c.total_drawn = total.is_number() && drawable(static_cast<double>(total.value));
    c.total = static_cast<double>(total.value);
    c.gap = !c.total_drawn;
    // A year beyond the spread's rows simply gets no band.
    if (spread != nullptr && r < spread->total_by_year.size()) {
      // The word struct is needed here: the parameter `spread` hides the type of the same name.
      const struct spread& band = spread->total_by_year[r];
      c.band = drawable(band.p2_5) && drawable(band.p97_5);
      c.band_low = band.p2_5;
      c.band_high = band.p97_5;
    }
    double above = 0.0;
    double below = 0.0;
    for (std::size_t k = 0; k < stacked.size(); ++k) {
      const stage_value& v = sub[stacked[k].which].years[r][gas::co2e];
      if (!v.is_number()) {
        c.gap = true;
        // low and high stay 0 for this stage, which would look like a real zero; the flag is what
        // tells them apart.
        c.missing[k] = true;
        continue;
      }
      const auto value = static_cast<double>(v.value);
      if (value >= 0.0) {
        c.low[k] = above;
        // `above` is raised first and then stored as the top, so the next positive stage starts
        // where this one ends.
        c.high[k] = above += value;
      } else {
        c.high[k] = below;
        c.low[k] = below += value;
      }
    }
  }
  return columns;
}

// Finds the range that holds the stacks, totals and bands together. Both ends start at 0, so zero
// is on the axis even when all values lie on one side of it, and bars have a base line to stand
// on.
axis_scale scale_of(const std::vector<column>& columns) {
  double low = 0.0;
  double high = 0.0;
  for (const column& c : columns) {
    for (std::size_t k = 0; k < stacked.size(); ++k) {
      if (c.missing[k]) continue;
      low = std::min(low, c.low[k]);
      high = std::max(high, c.high[k]);
    }
    // The total is not covered by the stack: it can differ from the sum of the stages, and a year
    // with a missing stage has a stack that is too low.
    if (c.total_drawn) {
      low = std::min(low, c.total);
      high = std::max(high, c.total);
    }
    if (c.band) {  // both ends either way, so that a band upside down stays on the axis too
      low = std::min({low, c.band_low, c.band_high});
      high = std::max({high, c.band_low, c.band_high});
    }
  }
  return nice_scale(low, high, value_ticks);
}

// One stacked stage as bars: a closed rectangle per year.
void append_bars(std::string& d, const std::vector<column>& columns, std::size_t k, const geometry& g) {
  const double width = g.slot() * bar_share;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const column& c = columns[i];
    if (c.missing[k]) continue;
    const double top = g.y(c.high[k]);
    const double bottom = g.y(c.low[k]);
    // Also drops a stage whose value is 0, which would otherwise add an invisible rectangle to the
    // path.
    if (bottom - top < 0.05) continue;  // nothing to see
    d += 'M';
    // Half of the unused 28 % of the slot goes to each side, which centres the bar under the
    // total's point.
    put(d, g.left(i) + (g.slot() - width) / 2.0);
    d += ',';
    put(d, top);
    d += 'h';
    put(d, width);
    // A capital V takes an absolute y and a small h a relative x; the outline is top edge, right
    // side, bottom edge, and Z closes the left side.
    d += 'V';
    put(d, bottom);
    d += 'h';
    put(d, -width);
    d += 'Z';
  }
}

// One stacked stage as stepped areas, one closed outline per run of years
// where it has values: along the tops from left to right, back along the
// bottoms.
void append_steps(std::string& d, const std::vector<column>& columns, std::size_t k, const geometry& g) {
  // For years 0 and 1 the outline is: start at left(0) on the first top, across to left(1), to the
  // second top, across to left(2), then down to the second bottom and back the same way. A year
  // without a value ends the run, so no area spans it.
  std::size_t first = 0;
  while (first < columns.size()) {
    if (columns[first].missing[k]) {
      ++first;
      continue;
    }
    std::size_t last = first;
    while (last + 1 < columns.size() && !columns[last + 1].missing[k]) ++last;
    d += 'M';
    put(d, g.left(first));
    d += ',';
    put(d, g.y(columns[first].high[k]));
    for (std::size_t i = first; i <= last; ++i) {
      // The first year's top is already set by the M above.
      if (i > first) {
        d += 'V';
        put(d, g.y(columns[i].high[k]));
      }
      d += 'H';
      put(d, g.left(i + 1));
    }
    // Testing before the decrement visits last down to first and stops there, which is safe for an
    // unsigned index even when first is 0.
    for (std::size_t i = last + 1; i-- > first;) {
      d += 'V';
      put(d, g.y(columns[i].low[k]));
      d += 'H';
      put(d, g.left(i));
    }
    d += 'Z';
    first = last + 1;
  }
}

// A year without a drawable total breaks the line instead of being bridged. A lone year between
// two breaks leaves only an M, which draws no stroke; its point, where points are drawn, is what
// shows it.
void append_total_line(std::string& d, const std::vector<column>& columns, const geometry& g) {
  bool drawing = false;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (!columns[i].total_drawn) {
      drawing = false;
      continue;
    }
    d += drawing ? 'L' : 'M';
    put(d, g.centre(i));
    d += ',';
    put(d, g.y(columns[i].total));
    drawing = true;
  }
}

// The 95 % range of the total: one closed outline per run of years where it
// is known, through the years' centres; a lone year is a short bar.
void append_band(std::string& d, const std::vector<column>& columns, const geometry& g) {
  constexpr double lone_half_width = 4.0;
  std::size_t first = 0;
  while (first < columns.size()) {
    if (!columns[first].band) {
      ++first;
      continue;
    }
    std::size_t last = first;
    while (last + 1 < columns.size() && columns[last + 1].band) ++last;
    // An outline through one centre would have no width, so a lone year gets a rectangle 8 units
    // wide instead.
    if (first == last) {
      d += 'M';
      put(d, g.centre(first) - lone_half_width);
      d += ',';
      put(d, g.y(columns[first].band_high));
      d += 'h';
      put(d, 2.0 * lone_half_width);
      d += 'V';
      put(d, g.y(columns[first].band_low));
      d += 'h';
      put(d, -2.0 * lone_half_width);
      d += 'Z';
    } else {
      for (std::size_t i = first; i <= last; ++i) {
        d += i == first ? 'M' : 'L';
        put(d, g.centre(i));
        d += ',';
        put(d, g.y(columns[i].band_high));
      }
      // Back along the lower ends from right to left, so that the upper and lower edges form one
      // closed shape.
      for (std::size_t i = last + 1; i-- > first;) {
        d += 'L';
        put(d, g.centre(i));
        d += ',';
        put(d, g.y(columns[i].band_low));
      }
      d += 'Z';
    }
    first = last + 1;
  }
}

void append_total_points(std::string& d, const std::vector<column>& columns, const geometry& g) {
  constexpr double r = 3.0;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (!columns[i].total_drawn) continue;
    d += 'M';
    put(d, g.centre(i) - r);
    d += ',';
    put(d, g.y(columns[i].total));
    // Two half circles from the leftmost point and back. The radius 3 and the width 6 are written
    // into this text, so a change of `r` must be made here as well.
    d += "a3,3 0 1,0 6,0a3,3 0 1,0 -6,0";
  }
}

// "2015: total 15,373,099; upstream 1,280,451; ..." with the texts of values
// that are not numbers as written.
std::string year_summary(const subproject_stages& sub, std::size_t r) {
  // The year text comes from the total's file; the other files are paired with it by position r,
  // which must be below year_count().
  std::string text(sub[stage::total].years[r].year.view());
  text += ':';
  for (const stage s : modelio::stages) {
    const stage_value& v = sub[s].years[r][gas::co2e];
    text += s == stage::total ? " " : "; ";
    text += stage_name(s);
    text += ' ';
    if (v.is_number()) {
      text += grouped(static_cast<double>(v.value));
    } else {
      // For example "************** (too wide for its field (asterisks))": the text as written,
      // then the reason it is no number.
      text += std::string(v.text()) + " (" + std::string(kind_words(v.kind)) + ")";
    }
  }
  return text;
}

// Which legend entries of the second row a chart needs.
struct legend_needs {
  bool gaps = false;
  bool missing_stages = false;
  bool band = false;
};

// The first row is the same for every chart; the second has only the entries asked for, each
// moving x on by its own width, so an absent one leaves no hole.
void append_legend(std::string& out, const legend_needs& needs) {
  out += "<g class=\"legend\">";
  double x = svg::append_stage_swatches(out, plot_left, legend_y);
  out += "<path";
  out += " d=\"M";
  put(out, x);
  out += ',';
  put(out, legend_y - 4.0);
  out += "h18\" stroke=\"";
  out += total_colour;
  out += "\" stroke-width=\"2.5\" fill=\"none\"/>";
  append_text(out, x + 23.0, legend_y, "start", "Total");
  x = plot_left;
  const double y = second_legend_y;
  if (needs.gaps) {
    out += "<path d=\"M";
    put(out, x + 6.0);
    out += ',';
    put(out, y - 10.0);
    // The tip lies 10 above the text's base line and the foot 1 below it, which sets the triangle
    // level with the words.
    out += "l-6,11h12z\" fill=\"";
    out += gap_colour;
    out += "\"/>";
    constexpr std::string_view words = "Not a number";
    append_text(out, x + 17.0, y, "start", words);
    x += svg::legend_step(words);
  }
  if (needs.missing_stages) {
    out += "<rect";
    attr(out, "x", x + 1.0);
    attr(out, "y", y - 9.0);
    out += " width=\"10\" height=\"10\" fill=\"#ffffff\" stroke=\"";
    out += gap_colour;
    out += "\" stroke-width=\"2\"/>";
    constexpr std::string_view words = "Stage without a value (in its colour)";
    append_text(out, x + 17.0, y, "start", words);
    x += svg::legend_step(words);
  }
  if (needs.band) {
    out += "<rect";
    attr(out, "x", x);
    attr(out, "y", y - 10.0);
    out += " width=\"12\" height=\"12\" fill=\"";
    out += total_colour;
    out += "\" fill-opacity=\"0.16\" stroke=\"";
    out += total_colour;
    out += "\" stroke-dasharray=\"3,2\"/>";
    // x is not moved on, as this is the last entry; one added after it would need the step first.
    append_text(out, x + 17.0, y, "start", "95 % range of the total (Monte Carlo)");
  }
  out += "</g>";
}

// The values of the ticks, low to high, at most most_value_ticks of them.
std::vector<double> tick_values(const axis_scale& scale) {
  std::vector<double> ticks;
  // Adding up steps can land a hair above scale.high; without this allowance the top tick could be
  // lost.
  const double epsilon = scale.step * 1e-9;
  for (int i = 0; i <= most_value_ticks; ++i) {
    const double v = scale.low + scale.step * i;
    if (!(v <= scale.high + epsilon)) break;  // also for a scale that is not finite
    ticks.push_back(v);
  }
  return ticks;
}

void append_value_axis(std::string& out, const axis_scale& scale, const axis_unit& unit, std::string_view mass_unit,
                       const geometry& g) {
  out += "<g class=\"grid\">";
  const double epsilon = scale.step * 1e-9;
  const std::vector<double> ticks = tick_values(scale);
  for (const double v : ticks) {
    // A tick meant to be zero may come out as a tiny remainder, so it is compared within a small
    // part of the step; the zero line is drawn darker.
    const bool zero = std::fabs(v) < epsilon;
    out += "<line";
    attr(out, "x1", plot_left);
    attr(out, "x2", plot_right);
    attr(out, "y1", g.y(v));
    attr(out, "y2", g.y(v));
    out += zero ? " stroke=\"#555555\"/>" : " stroke=\"#dddddd\"/>";
  }
  out += "</g><g class=\"value-labels\">";
  for (const double v : ticks) {
    // The 4.5 lowers the text's base line so that the label is centred on its grid line.
    append_text(out, plot_left - 8.0, g.y(v) + 4.5, "end", axis_number(v, unit.size));
  }
  std::string title = "CO2e, ";
  title += scaled_unit(unit.size, mass_unit);
  // The centre of rotation must be the very point the title is anchored at below, or the title
  // swings away from the axis.
  std::string rotate = " transform=\"rotate(-90 ";
  put(rotate, 22.0);
  rotate += ' ';
  put(rotate, (plot_top + plot_bottom) / 2.0);
  rotate += ")\"";
  append_text(out, 22.0, (plot_top + plot_bottom) / 2.0, "middle", title, rotate);
  out += "</g>";
}

void append_year_axis(std::string& out, const subproject_stages& sub, const geometry& g) {
  const std::size_t years = sub.year_count();
  // 40 years give a step of 5 and so 8 labels, as steps of 1 and 2 would give 40 and 20, more than
  // 16.
  const std::size_t step = year_label_step(years, max_year_labels);
  out += "<g class=\"year-labels\">";
  std::string ticks;
  for (std::size_t i = 0; i < years; i += step) {
    append_text(out, g.centre(i), year_label_y, "middle", sub[stage::total].years[i].year.view());
    ticks += 'M';
    put(ticks, g.centre(i));
    ticks += ',';
    put(ticks, plot_bottom);
    ticks += "v5";
  }
  out += "<path d=\"";
  out += ticks.empty() ? std::string("M0,0") : ticks;
  out += "\" stroke=\"#555555\"/>";
  append_text(out, (plot_left + plot_right) / 2.0, year_title_y, "middle",
              step == 1 ? "Year" : "Year (labelled every " + std::to_string(step) + " years)");
  out += "</g>";
}

// Draws a tinted column and a triangle for each year with a gap, then a square for each stage that
// lacks its value.
void append_gap_marks(std::string& out, const subproject_stages& sub, const std::vector<column>& columns,
                      const geometry& g) {
  std::string triangles;
  const double width = std::max(g.slot(), gap_least_width);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (!columns[i].gap) continue;
    out += "<rect data-gap=\"\"";
    attr(out, "x", g.centre(i) - width / 2.0);
    attr(out, "y", plot_top);
    attr(out, "width", width);
    attr(out, "height", plot_bottom - plot_top);
    out += " fill=\"";
    out += gap_colour;
    out += "\" fill-opacity=\"0.12\"><title>";
    // The column carries its own hover text, which still works in charts with too many years for
    // append_hover.
    append_escaped(out, year_summary(sub, i));
    out += "</title></rect>";
    triangles += 'M';
    put(triangles, g.centre(i));
    triangles += ',';
    put(triangles, plot_bottom - 9.0);
    triangles += "l-5,8h10z";
  }
  // A missing stage sets `gap` as well, so without triangles there can be no squares either.
  if (triangles.empty()) return;
  out += "<path class=\"gap-marks\" d=\"";
  out += triangles;
  out += "\" fill=\"";
  out += gap_colour;
  out += "\"/>";
  // Each stage without a value: a square in its colour, red-edged, one row
  // per stage above the triangle.
  const double size = std::min(missing_mark_size, std::max(g.slot() - 1.0, 3.0));
  for (std::size_t k = 0; k < stacked.size(); ++k) {
    std::string squares;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (!columns[i].missing[k]) continue;
      squares += 'M';
      put(squares, g.centre(i) - size / 2.0);
      squares += ',';
      // With squares of 8, the rows of the three stages start at 320, 308 and 296, all clear of
      // the triangle's tip at 337. The row depends on the stage and not on how many are missing,
      // so a stage keeps its height across the years.
      put(squares, plot_bottom - 14.0 - (size + 4.0) * static_cast<double>(k + 1));
      squares += 'h';
      put(squares, size);
      squares += 'v';
      put(squares, size);
      squares += 'h';
      put(squares, -size);
      squares += 'z';
    }
    if (squares.empty()) continue;
    out += "<path data-missing=\"";
    out += modelio::stage_name(stacked[k].which);
    out += "\" fill=\"";
    out += stacked[k].colour;
    out += "\" stroke=\"";
    out += gap_colour;
    out += "\" stroke-width=\"1.5\" d=\"";
    out += squares;
    out += "\"/>";
  }
}

// Lays an invisible column over each year, so that the values show wherever the pointer rests in
// it.
void append_hover(std::string& out, const subproject_stages& sub, const geometry& g) {
  out += "<g class=\"hover\">";
  for (std::size_t i = 0; i < sub.year_count(); ++i) {
    out += "<rect";
    attr(out, "x", g.left(i));
    attr(out, "y", plot_top);
    attr(out, "width", g.slot());
    attr(out, "height", plot_bottom - plot_top);
    // transparent and not none: an area without fill does not react to the pointer by default.
    out += " fill=\"transparent\"><title>";
    append_escaped(out, year_summary(sub, i));
    out += "</title></rect>";
  }
  out += "</g>";
}

}  // namespace

// Rounds a range outwards to whole multiples of a round step. For 0 to 15,373,099 and 5 ticks, raw
// is 3,074,619.8, the magnitude 1,000,000 and norm about 3.07, so the step is 5,000,000 and the
// scale 0 to 20,000,000: four intervals, not five.
axis_scale nice_scale(double low, double high, int ticks) {
  if (!(high > low)) {
    // An empty range away from zero is widened to include zero and at least one unit above it: 5
    // to 5 becomes 0 to 6. The new high is above the new low, so this calls itself only once.
    if (std::fabs(low) > 0.0 || std::fabs(high) > 0.0)
      return nice_scale(std::min(low, 0.0), std::max(high, 0.0) + 1.0, ticks);
    // A chart whose values are all zero ends up here and still gets an axis with a height to
    // divide by.
    return {0.0, 1.0, 0.2};
  }
  const double raw = (high - low) / std::max(ticks, 1);
  // The power of ten at or below raw, which leaves norm between 1 and 10 to be raised to the next
  // round factor.
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double norm = raw / magnitude;
  const double factor = norm <= 1.0   ? 1.0
                        : norm <= 2.0 ? 2.0
                        : norm <= 2.5 ? 2.5
                        : norm <= 5.0 ? 5.0
                                      : 10.0;
  const double step = factor * magnitude;
  // Because both ends are multiples of the step, zero falls on a tick whenever the range includes
  // it.
  const axis_scale rounded{std::floor(low / step) * step, std::ceil(high / step) * step, step};
  // Near the largest double the rounding overflows: the range as it is.
  if (!std::isfinite(rounded.low) || !std::isfinite(rounded.high) || !std::isfinite(step))
    return {low, high, high / std::max(ticks, 1) - low / std::max(ticks, 1)};
  return rounded;
}

// Picks the divisor of the axis labels from the larger end of the scale. Thousands start only at
// 10,000, so an axis up to 5,000 keeps its plain numbers.
axis_unit unit_for(double largest) noexcept {
  if (largest >= 1e12) return {1e12, "trillion"};
  if (largest >= 1e9) return {1e9, "billion"};
  if (largest >= 1e6) return {1e6, "million"};
  if (largest >= 1e4) return {1e3, "thousand"};
  return {1.0, ""};
}

std::string scaled_unit(double size, std::string_view mass_unit) {
  // Each step up the ladder is a factor of 1000.
  constexpr std::array<std::string_view, 7> tonnes{"t", "kt", "Mt", "Gt", "Tt", "Pt", "Et"};
  int thousands = 0;
  // Counts the factors of 1000 in size: 1e6 gives 2. The half taken off the limit absorbs rounding
  // in the divisions.
  for (double s = size; s >= 1e3 - 0.5; s /= 1e3) ++thousands;
  std::string text(mass_unit);
  if (thousands == 0) return text;
  // The unit itself may already be on the ladder: with size 1e6, t becomes Mt and kt becomes Gt. A
  // unit not listed, or a step past Et, falls through to the power of ten, as in "lb × 10^6".
  const auto at = std::find(tonnes.begin(), tonnes.end(), mass_unit);
  if (at != tonnes.end() && (at - tonnes.begin()) + thousands < static_cast<std::ptrdiff_t>(tonnes.size()))
    return std::string(*(at + thousands));
  text += " \u00d7 10^";
  text += std::to_string(3 * thousands);
  return text;
}

// Gives the smallest step of the series that needs no more than max_labels labels. For 300 years
// and 16 labels, 10 would need 30 and 20 needs 15, so the step is 20; no years at all give 1.
std::size_t year_label_step(std::size_t years, std::size_t max_labels) noexcept {
  // With a limit of 0 no step could ever fit and the loop would not end.
  if (max_labels == 0) max_labels = 1;
  for (std::size_t magnitude = 1;; magnitude *= 10) {
    // 1, 2, 5, then 10, 20, 25, 50, then 100, 200, 250, 500, ...
    const std::array<std::size_t, 4> steps{magnitude, 2 * magnitude,
                                           magnitude >= 10 ? magnitude * 25 / 10 : 0, 5 * magnitude};
    for (const std::size_t step : steps) {
      // The 0 stands where 2.5 would be in the first round and must be skipped before the
      // division, which rounds up because a started step still has its label.
      if (step != 0 && (years + step - 1) / step <= max_labels) return step;
    }
  }
}

namespace {

// The gap entry follows the summary and the other two the columns, so both must come from the same
// sub-project.
legend_needs needs_of(const std::vector<column>& columns, const subproject_summary& summary) {
  legend_needs needs;
  needs.gaps = !summary.gap_records.empty();
  for (const column& c : columns) {
    needs.missing_stages = needs.missing_stages || c.missing[0] || c.missing[1] || c.missing[2];
    needs.band = needs.band || c.band;
  }
  return needs;
}

// The red frame and the words of what the reader must know first.
void append_mark(std::string& out, std::string_view mark) {
  out += "<g data-mark=\"\"><rect x=\"1.5\" y=\"1.5\"";
  // The stroke is 3 wide and centred on its edge; an inset of 1.5 on each side keeps it whole
  // inside the view.
  attr(out, "width", view_width - 3.0);
  attr(out, "height", view_height - 3.0);
  out += " fill=\"none\" stroke=\"";
  out += gap_colour;
  out += "\" stroke-width=\"3\"/>";
  // Set at the right end of the second legend row, whose entries grow from the left, so a long
  // text can run towards them.
  append_text(out, plot_right, second_legend_y, "end", mark, " font-weight=\"700\" style=\"fill: #a93226\"");
  out += "</g>";
}

// The three stacked stages, one path each: bars, or stepped areas where
// bars would be too narrow to see.
void append_stage_series(std::string& out, const std::vector<column>& columns, const geometry& g, bool bars) {
  for (std::size_t k = 0; k < stacked.size(); ++k) {
    std::string d;
    if (bars) {
      append_bars(d, columns, k, g);
    } else {
      append_steps(d, columns, k, g);
    }
    out += "<path data-series=\"";
    out += modelio::stage_name(stacked[k].which);
    out += "\" fill=\"";
    out += stacked[k].colour;
    out += "\" d=\"";
    // A stage with nothing to draw still gets its path element, with a lone move that shows
    // nothing, so the three series are there in each chart that has years.
    out += d.empty() ? std::string("M0,0") : d;
    out += "\"/>";
  }
}

// Needs at least one column with a band, which append_chart checks first; otherwise the path would
// have empty data.
void append_band_series(std::string& out, const std::vector<column>& columns, const geometry& g) {
  std::string band;
  append_band(band, columns, g);
  out += "<path data-series=\"band\" fill=\"";
  out += total_colour;
  out += "\" fill-opacity=\"0.16\" stroke=\"";
  out += total_colour;
  out += "\" stroke-width=\"1\" stroke-dasharray=\"4,3\" d=\"";
  out += band;
  out += "\"/>";
}

// The total's line, and its points where the years are few enough to see them.
void append_total_series(std::string& out, const std::vector<column>& columns, const geometry& g, bool bars) {
  std::string line;
  append_total_line(line, columns, g);
  out += "<path data-series=\"total\" fill=\"none\" stroke=\"";
  out += total_colour;
  // Over a dense chart a thinner line leaves the stages in view.
  out += bars ? "\" stroke-width=\"2\"" : "\" stroke-width=\"1\" stroke-opacity=\"0.85\"";
  out += " stroke-linejoin=\"round\" d=\"";
  out += line.empty() ? std::string("M0,0") : line;
  out += "\"/>";
  // Above 60 years a slot is narrower than about 14 units, and points 6 wide would begin to crowd
  // the line.
  if (columns.size() > most_total_points) return;
  std::string points;
  append_total_points(points, columns, g);
  if (points.empty()) return;
  out += "<path class=\"total-points\" fill=\"";
  out += total_colour;
  out += "\" d=\"";
  out += points;
  out += "\"/>";
}

void append_plot_frame(std::string& out) {
  // Only the left and bottom edges are drawn; the top and right stay open.
  out += "<path d=\"M";
  put(out, plot_left);
  out += ',';
  put(out, plot_top);
  out += 'V';
  put(out, plot_bottom);
  out += 'H';
  put(out, plot_right);
  out += "\" stroke=\"#555555\" fill=\"none\"/>";
}

}  // namespace

// Turns the stage values into columns, derives one scale from them and hands both to the drawing
// functions. SVG paints in document order, so the calls below also fix what covers what: stages
// over the grid, the band and the total over the stages, the hover areas last.
void append_chart(std::string& out, const subproject_stages& sub, const subproject_summary& summary,
                  const chart_extras& extras) {
  // The number is part of the title's id, which keeps the ids apart when several charts stand on
  // one page.
  const std::string number = std::to_string(sub.number);
  const std::vector<column> columns = columns_of(sub, extras.spread);
  out += "<svg class=\"chart\" data-subproject=\"" + number + "\" viewBox=\"0 0 ";
  put(out, view_width);
  out += ' ';
  put(out, view_height);
  out += "\" role=\"img\" aria-labelledby=\"chart-title-" + number + "\"><title id=\"chart-title-" + number +
         "\">Sub-project " + number + ": CO2e by year, ";
  append_escaped(out, sub.prodfilename.trimmed());
  out += "</title>";
  const legend_needs needs = needs_of(columns, summary);
  append_legend(out, needs);
  if (!extras.mark.empty()) append_mark(out, extras.mark);
  // Leaves before the scale and axes, which have nothing to show without years; the legend and the
  // mark are already written, so a warning is still seen.
  if (columns.empty()) {
    append_text(out, (plot_left + plot_right) / 2.0, (plot_top + plot_bottom) / 2.0, "middle",
                sub.asked_years > 0 ? "No years: the stage files hold none of the years numyears.txt asks."
                                    : "No years: numyears is zero or less for this sub-project.");
    out += "</svg>";
    return;
  }
  const axis_scale scale = scale_of(columns);
  // Both ends count by size, so a chart of large negative values gets a suitable unit too.
  const axis_unit unit = unit_for(std::max(std::fabs(scale.low), std::fabs(scale.high)));
  const geometry g(columns.size(), scale);
  append_value_axis(out, scale, unit, extras.unit, g);
  // Decided once and passed on, so that the shape of the stages and the weight of the total's line
  // change together.
  const bool bars = g.slot() >= narrowest_bar_slot;
  append_stage_series(out, columns, g, bars);
  append_gap_marks(out, sub, columns, g);
  if (needs.band) append_band_series(out, columns, g);
  append_total_series(out, columns, g, bars);
  append_plot_frame(out);
  append_year_axis(out, sub, g);
  // These areas must stay on top to catch the pointer. Above 150 years they are left out, at one
  // element with a text for each year.
  if (columns.size() <= most_hover_years) append_hover(out, sub, g);
  out += "</svg>";
}

}  // namespace ghgreport
