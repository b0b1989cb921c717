// The chart at the top: one bar per sub-project, its stages side by side
// along the bar, the total and its 95 % range over it.

#include <algorithm>
#include <cmath>

#include "ghgreport/chart.hpp"
#include "ghgreport/html_text.hpp"
#include "ghgreport/number_text.hpp"
#include "ghgreport/overview.hpp"
#include "svg.hpp"

namespace ghgreport {
namespace {

using svg::attr;
using svg::put;

// Lengths are in units of the viewBox, which the page's style stretches to the width available.
// The plot takes 610 of them, from 250 to 860.
constexpr double view_width = 960.0;
constexpr double label_x = 8.0;
constexpr double plot_left = 250.0;
constexpr double plot_right = 860.0;  // room after it for the total's figure
constexpr double legend_y = 20.0;
constexpr double first_row_y = 40.0;
constexpr double row_height = 50.0;
constexpr double bar_height = 22.0;
constexpr double axis_height = 48.0;
constexpr double whisker_cap = 7.0;
constexpr int value_ticks = 5;

// Maps a value linearly to a horizontal position between plot_left and plot_right. On a scale from
// 0 to 200, the value 50 lands at 250 + 0.25 * 610 = 402.5. The scale's ends must differ, as their
// distance is the divisor.
class scale_x {
 public:
  explicit scale_x(axis_scale s) : s_(s) {}
  double operator()(double v) const noexcept {
    return plot_left + (v - s_.low) / (s_.high - s_.low) * (plot_right - plot_left);
  }

 private:
  axis_scale s_;
};

// Upstream, midstream and downstream one after the other from zero, the
// positive ones to the right and the negative ones to the left.
struct stacked_bar {
  std::array<double, 3> from{};
  std::array<double, 3> to{};
};

// Positive and negative parts run outwards from zero separately, so they do not cover one another.
// The values 5, -2 and 3 give the spans 0 to 5, -2 to 0 and 5 to 8. In each span "from" is the
// left end, which keeps the rectangles' widths from being negative.
stacked_bar stack(const subproject_overview& row) {
  stacked_bar bar;
  double right = 0.0;
  double left = 0.0;
  for (std::size_t k = 0; k < row.stages.size(); ++k) {
    const double v = row.stages[k];
    if (v >= 0.0) {
      bar.from[k] = right;
      bar.to[k] = right += v;
    } else {
      // The old left end has to be stored before the next line moves it.
      bar.to[k] = left;
      bar.from[k] = left += v;
    }
  }
  return bar;
}

// Finds the span that holds every bar, total and range. Both ends start at zero, so the zero line
// is inside the scale even when all values have one sign.
axis_scale scale_of(const overview_figures& figures) {
  double low = 0.0;
  double high = 0.0;
  for (const subproject_overview& row : figures.subprojects) {
    // A row without a sum is not drawn as a bar, so its partial figures must not stretch the axis.
    if (!row.summed) continue;
    const stacked_bar bar = stack(row);
    for (std::size_t k = 0; k < bar.from.size(); ++k) {
      low = std::min(low, bar.from[k]);
      high = std::max(high, bar.to[k]);
    }
    low = std::min(low, row.total);
    high = std::max(high, row.total);
    if (row.range) {
      low = std::min({low, row.range->p2_5, row.range->p97_5});
      high = std::max({high, row.range->p2_5, row.range->p97_5});
    }
  }
  return nice_scale(low, high, value_ticks);
}

void append_legend(std::string& out, bool any_range) {
  out += "<g class=\"legend\">";
  double x = svg::append_stage_swatches(out, label_x, legend_y);
  out += "<path d=\"M";
  put(out, x + 6.0);
  out += ',';
  put(out, legend_y - 11.0);
  out += "v14\" stroke=\"";
  out += svg::total_colour;
  out += "\" stroke-width=\"2.5\"/>";
  svg::append_text(out, x + 17.0, legend_y, "start", "Total");
  x += svg::legend_step("Total");
  // The key for the range comes last, so it can be left out without leaving a gap, and x need not
  // move on after it.
  if (any_range) {
    out += "<path d=\"M";
    put(out, x);
    out += ',';
    put(out, legend_y - 4.0);
    out += "h14M";
    put(out, x);
    out += ',';
    put(out, legend_y - 9.0);
    out += "v10M";
    put(out, x + 14.0);
    out += ',';
    put(out, legend_y - 9.0);
    out += "v10\" stroke=\"";
    out += svg::total_colour;
    out += "\" stroke-width=\"1.5\" fill=\"none\"/>";
    svg::append_text(out, x + 20.0, legend_y, "start", "95 % range of the total");
  }
  out += "</g>";
}

// "Sub-project 3: total 1,599,535,848 t; upstream ..." for the hover.
std::string row_summary(const subproject_stages& sub, const subproject_overview& row, std::string_view unit) {
  std::string text = "Sub-project " + std::to_string(sub.number) + ", CO2e over the years: total " +
                     grouped(row.total) + ' ' + std::string(unit);
  // The names come from svg::stacked and the numbers from row.stages, so both have to list the
  // stages in the same order.
  for (std::size_t k = 0; k < svg::stacked.size(); ++k) {
    text += "; ";
    text += modelio::stage_name(svg::stacked[k].which);
    text += ' ' + grouped(row.stages[k]);
  }
  if (row.range) text += "; 95 % range " + grouped(row.range->p2_5) + " to " + grouped(row.range->p97_5);
  return text;
}

// Draws one row from back to front: labels, frame for a mark, bar, total line, range and figure. A
// row without a sum stops after the labels and frame and gives the reason in place of the bar.
void append_row(std::string& out, const subproject_stages& sub, const subproject_overview& row,
                std::string_view mark, double top, const scale_x& x, std::string_view unit) {
  const double middle = top + row_height / 2.0;
  out += "<g data-row=\"" + std::to_string(sub.number) + "\"><title>";
  append_escaped(out, row.summed ? row_summary(sub, row, unit) : "Sub-project " + std::to_string(sub.number));
  out += "</title>";
  svg::append_text(out, label_x, middle - 3.0, "start", "Sub-project " + std::to_string(sub.number),
                   " font-weight=\"600\"");
  svg::append_text(out, label_x, middle + 13.0, "start", sub.prodfilename.trimmed(), " class=\"file\"");
  if (!mark.empty()) {
    out += "<g data-mark=\"\"><rect";
    attr(out, "x", 1.5);
    attr(out, "y", top + 1.5);
    attr(out, "width", view_width - 3.0);
    attr(out, "height", row_height - 3.0);
    out += " fill=\"none\" stroke=\"";
    out += svg::mark_colour;
    out += "\" stroke-width=\"2\"/>";
    svg::append_text(out, view_width - 8.0, top + 14.0, "end", mark,
                     " font-weight=\"700\" style=\"fill: #a93226\"");
    out += "</g>";
  }
  if (!row.summed) {
    // Incompleteness is tested first: results cut short before their first year also have no
    // years, and the stopped run is the more useful reason.
    const std::string_view why = sub.incomplete()        ? "no sum: the results are incomplete"
                                 : sub.year_count() == 0 ? "no years"
                                                         : "no sum: no year's total is a number";
    svg::append_text(out, plot_left + 6.0, middle + 4.0, "start", why, " style=\"fill: #a93226\"");
    out += "</g>";
    return;
  }
  const stacked_bar bar = stack(row);
  // In a row starting at 0 the middle is 25, so the bar spans 18 to 40. The total line then
  // reaches from 13 to 45, 5 units beyond the bar on either side.
  const double bar_top = middle - bar_height / 2.0 + 4.0;
  for (std::size_t k = 0; k < svg::stacked.size(); ++k) {
    out += "<rect data-series=\"";
    out += modelio::stage_name(svg::stacked[k].which);
    out += "\"";
    attr(out, "x", x(bar.from[k]));
    attr(out, "y", bar_top);
    attr(out, "width", x(bar.to[k]) - x(bar.from[k]));
    attr(out, "height", bar_height);
    out += " fill=\"";
    out += svg::stacked[k].colour;
    out += "\"/>";
  }
  double figure_x = x(std::max(0.0, bar.to[2]));
  out += "<path data-series=\"total\" d=\"M";
  put(out, x(row.total));
  out += ',';
  put(out, bar_top - 5.0);
  out += 'v';
  put(out, bar_height + 10.0);
  out += "\" stroke=\"";
  out += svg::total_colour;
  out += "\" stroke-width=\"2.5\"/>";
  // The figure is moved right of the total line, and further down of the range's ends, so that
  // neither runs through the text.
  figure_x = std::max(figure_x, x(row.total));
  if (row.range) {
    const double low = x(row.range->p2_5);
    const double high = x(row.range->p97_5);
    const double y = bar_top + bar_height / 2.0;
    out += "<path data-series=\"range\" d=\"M";
    put(out, low);
    out += ',';
    put(out, y);
    out += 'H';
    put(out, high);
    // Adds the upright stroke at each end of the range, centred on the horizontal line.
    for (const double end : {low, high}) {
      out += 'M';
      put(out, end);
      out += ',';
      put(out, y - whisker_cap);
      out += 'v';
      put(out, 2.0 * whisker_cap);
    }
    out += "\" stroke=\"";
    out += svg::total_colour;
    out += "\" stroke-width=\"1.5\" fill=\"none\"/>";
    figure_x = std::max({figure_x, low, high});
  }
  std::string figure = in_millions(row.total);
  if (row.left_out) figure += " (years left out)";
  svg::append_text(out, figure_x + 6.0, bar_top + bar_height / 2.0 + 4.5, "start", figure, " font-weight=\"600\"");
  out += "</g>";
}

// Writes the labels straight to the output and gathers the grid lines in a string of their own,
// because the label group is still open and the lines go into one path after it.
void append_axis(std::string& out, const axis_scale& scale, double bottom, const scale_x& x,
                 std::string_view unit) {
  // Millions of the unit, as the figures beside the bars and the tables give them.
  constexpr double shown = 1e6;
  out += "<g class=\"value-labels\">";
  // Adding up steps can overshoot the upper end by a rounding error; the small allowance keeps the
  // last tick from being lost.
  const double epsilon = scale.step * 1e-9;
  std::string grid;
  // The bound of 24 ends the loop even if the step is zero, which would never pass the upper end.
  for (int i = 0; i <= 4 * value_ticks + 4; ++i) {
    const double v = scale.low + scale.step * i;
    // Written as a negation so that a NaN position also ends the loop.
    if (!(v <= scale.high + epsilon)) break;
    grid += 'M';
    put(grid, x(v));
    grid += ',';
    put(grid, first_row_y);
    grid += 'V';
    put(grid, bottom);
    svg::append_text(out, x(v), bottom + 16.0, "middle", axis_number(v, shown));
  }
  svg::append_text(out, (plot_left + plot_right) / 2.0, bottom + 38.0, "middle",
                   "CO2e over the years, " + scaled_unit(shown, unit));
  out += "</g><path d=\"";
  // With no grid line, a bare move keeps the path data valid.
  out += grid.empty() ? std::string("M0,0") : grid;
  out += "\" stroke=\"#dddddd\"/>";
}

}  // namespace

// The chart's height grows with the rows: three of them end at 40 + 3 * 50 = 190, and the axis
// brings the height to 238. The marks go by position, and a sub-project beyond the end of that
// list is drawn without one.
void append_overview_chart(std::string& out, const workspace_stages& workspace, const overview_figures& figures,
                           const std::vector<std::string>& marks, std::string_view unit) {
  const std::size_t rows = std::min(workspace.subprojects.size(), figures.subprojects.size());
  const double bottom = first_row_y + row_height * static_cast<double>(rows);
  const double height = bottom + axis_height;
  out += "<svg class=\"chart overview\" viewBox=\"0 0 ";
  put(out, view_width);
  out += ' ';
  put(out, height);
  out += "\" role=\"img\" aria-labelledby=\"overview-title\"><title id=\"overview-title\">CO2e over the years by "
         "sub-project and stage</title>";
  const bool any_range = std::any_of(figures.subprojects.begin(), figures.subprojects.end(),
                                     [](const subproject_overview& row) { return row.summed && row.range; });
  append_legend(out, any_range);
  const axis_scale scale = scale_of(figures);
  const scale_x x(scale);
  // The axis comes before the rows so that the grid lies under the bars, while the zero line is
  // drawn after them and stays visible.
  append_axis(out, scale, bottom, x, unit);
  for (std::size_t i = 0; i < rows; ++i)
    append_row(out, workspace.subprojects[i], figures.subprojects[i], i < marks.size() ? marks[i] : "",
               first_row_y + row_height * static_cast<double>(i), x, unit);
  out += "<path d=\"M";
  put(out, x(0.0));
  out += ',';
  put(out, first_row_y);
  out += 'V';
  put(out, bottom);
  out += "\" stroke=\"#555555\"/></svg>";
}

}  // namespace ghgreport
