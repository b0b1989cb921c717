// The comparison at the top of the page: its sentence, its marks and its two
// charts.

#include "ghgreport/comparison_page.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>

#include "ghgreport/chart.hpp"
#include "ghgreport/html_text.hpp"
#include "ghgreport/number_text.hpp"
#include "svg.hpp"

namespace ghgreport {
namespace {

using modelio::stage;
using svg::attr;
using svg::put;

// Turns a comparison of two sets of results, called here and there, into one HTML section with
// inline SVG charts. comparison_section calls the append helpers in page order, and they share
// only their read-only inputs and the growing string, so a helper that returns early has to close
// its own tags first. Labels and tags are escaped as they join HTML text, whereas figure and
// range_words return finished markup that must not be escaped again. read_substitution_marker
// stands apart and loads a small marker file.
constexpr double view_width = 1000.0;
constexpr double label_width = 190.0;
// The plot of the two-sided chart runs from x = 200 to x = 890. The strip on its left holds tags
// and side labels, and the 110 units on its right leave room for the total written after a bar.
constexpr double plot_left = label_width + 10.0;
constexpr double plot_right = view_width - 110.0;
constexpr double bar_height = 14.0;
constexpr double legend_y = 18.0;
constexpr double first_row_y = 40.0;

// An empty first year stands for a side without years, and the last year is then not looked at.
// Equal ends give a single year, so 2030 and 2030 read "2030".
std::string span_words(const std::string& first, const std::string& last) {
  if (first.empty()) return "no year";
  return first == last ? first : first + "\u2013" + last;
}

// "412 Mt CO2e" with the exact value on hover.
std::string figure(double value, std::string_view unit) {
  // The hover text keeps the sign but the visible number is a magnitude, so the caller has to give
  // the direction in words: "minus", "less" or "more".
  std::string out = "<span title=\"";
  append_escaped(out, grouped(value) + " " + std::string(unit));
  out += "\">";
  append_escaped(out, in_millions(std::fabs(value)) + " " + scaled_unit(1e6, unit) + " CO2e");
  return out + "</span>";
}

std::string percent_words(double p) {
  char text[32];
  // The value is already in per cent, not a fraction: 12.4 gives "+12" and the sign is written for
  // increases too. The no-break space keeps number and per cent sign on one line.
  std::snprintf(text, sizeof text, "%+.0f\u00a0%%", p);
  return text;
}

// "322 to 388 Mt", signed, with the exact values on hover.
std::string range_words(const difference_range& r, std::string_view unit) {
  // The sign is taken off before the number is formatted and put back as a real minus sign, so a
  // range that crosses zero still shows which end is negative.
  const auto one = [&](double v) { return (v < 0 ? std::string("\u2212") : std::string()) + in_millions(std::fabs(v)); };
  std::string out = "<span title=\"";
  append_escaped(out, signed_grouped(r.p2_5) + " to " + signed_grouped(r.p97_5) + " " + std::string(unit));
  out += "\">";
  append_escaped(out, one(r.p2_5) + " to " + one(r.p97_5) + " " + scaled_unit(1e6, unit));
  return out + "</span>";
}

// What the sentence says of the difference's range, before its full stop.
std::string sentence_range(const comparison_page_inputs& in) {
  // An empty result lets append_sentence add this unconditionally before the full stop. The
  // leading blank belongs to the text for the same reason.
  if (in.difference == nullptr || !in.difference->of_all) return {};
  return " (95\u00a0% range of the difference: " + range_words(*in.difference->of_all, in.unit) +
         ", by common random numbers)";
}

// Writes exactly one of three paragraphs: how to obtain the range, why it was left off, or the
// ranges by sub-project. All three carry the id comparison-range, so the early returns also keep
// that id from appearing twice.
void append_difference_notes(std::string& out, const comparison_page_inputs& in) {
  const difference_file* d = in.difference;
  if (d == nullptr || !d->present) {
    out += "<p class=\"note\" id=\"comparison-range\">The difference's 95\u00a0% range is not given: run "
           "<code>ghguncertainty ";
    append_escaped(out, in.here_directory);
    out += " --against ";
    append_escaped(out, in.there_directory);
    out += "</code> for the difference's range (never formed from the two sides' own ranges).</p>";
    return;
  }
  if (!d->left_off.empty()) {
    out += "<p class=\"note warning\" id=\"comparison-range\" data-left-off=\"1\">The difference's 95\u00a0% "
           "range is left off: ";
    append_escaped(out, d->left_off);
    out += ".</p>";
    return;
  }
  out += "<p class=\"note\" id=\"comparison-range\">The difference's 95\u00a0% range by sub-project, over the "
         "years both sides give (<code>Report/uncertainty-difference.csv</code>): ";
  const workspace_comparison& c = in.comparison;
  // Tags are gathered before anything is written so that an empty list can be told apart
  // afterwards and get its own wording. They keep the order of the comparison's rows.
  std::vector<std::string> tags;
  for (const comparison_row& row : c.rows)
    if (row.all_years() && row.stage == stage::total && row.which == gas::co2e && row.here && row.there)
      tags.push_back(row.tag);
  bool first = true;
  for (const std::string& tag : tags) {
    out += first ? "" : "; ";
    first = false;
    out += "<span class=\"tag\">";
    append_escaped(out, tag);
    out += "</span> ";
    // A sub-project on both sides may still have no entry in the difference file. It stays in the
    // list as "not given" rather than vanishing.
    const auto found = std::find_if(d->by_tag.begin(), d->by_tag.end(), [&](const auto& e) { return e.first == tag; });
    out += found == d->by_tag.end() ? std::string("not given") : range_words(found->second, in.unit);
  }
  if (tags.empty()) out += "no sub-project is on both sides";
  out += ". Sub-projects on one side only, and years one side lacks, are left out of the difference's range.</p>";
}

void append_sentence(std::string& out, const comparison_page_inputs& in) {
  const workspace_comparison& c = in.comparison;
  const comparison_row* total = c.all(stage::total, gas::co2e);
  const std::string here_years = span_words(c.here_first, c.here_last);
  const std::string there_years = span_words(c.there_first, c.there_last);
  const bool same_years = here_years == there_years;
  // This text is later appended as it stands, so the labels are escaped here. Two equal spans are
  // named once; otherwise each span is tied to its side's label.
  const std::string over = same_years ? "over " + here_years
                                      : "over " + here_years + " (" + escaped(in.here.label) + ") and " +
                                            there_years + " (" + escaped(in.there.label) + "), which differ";
  out += "<p class=\"headline\" id=\"comparison-headline\">";
  // A missing total row and a difference that cannot be formed both end as an empty optional, so
  // one test covers them. Past that test total is known to be non-null, which the change in per
  // cent below relies on.
  const std::optional<double> d = total != nullptr ? total->values.difference() : std::nullopt;
  if (!d) {
    out += "No difference of the totals can be given: some year's total on one side is not a number, or a side "
           "has no years.</p>";
    return;
  }
  const std::optional<double> p = total->values.change_percent();
  // With an alternative present the difference is read as net emissions, so a negative one is
  // "minus 5" of something. Without one the same number reads as "5 less than" the other side.
  if (in.alternative.present) {
    out += "The project's net emissions, what <strong>";
    append_escaped(out, in.here.label);
    out += "</strong> emits beyond its substitution alternative <strong>";
    append_escaped(out, in.there.label);
    out += "</strong>, are " + std::string(*d < 0 ? "minus " : "") + figure(*d, in.unit) + " " + over;
  } else {
    out += "<strong>";
    append_escaped(out, in.here.label);
    out += "</strong> emits " + figure(*d, in.unit) + (*d < 0 ? " less" : " more") + " than <strong>";
    append_escaped(out, in.there.label);
    out += "</strong> " + over;
  }
  // The change in per cent is optional in its own right: when there is none, the sentence simply
  // goes on without it.
  if (p) out += ", " + percent_words(*p);
  out += sentence_range(in) + ".</p>";
  if (in.alternative.present) {
    out += "<p>The alternative's onsite emissions at the substituted production sites: ";
    const std::string& a = in.alternative.onsite_assumption;
    // Two assumptions are recognised by exact spelling and put into words. Other text is quoted as
    // found, and escaped because it comes from outside this function.
    out += a == "none"            ? std::string("none assumed")
           : a == "own intensity" ? std::string("the project's own onsite emissions per unit of energy produced")
                                  : "\u201c" + escaped(a) + "\u201d";
    out += ".</p>";
  }
  if (!c.here_years_alike || !c.there_years_alike)
    out += "<p class=\"note\">The sub-projects of a side cover different years: the sums of all sub-projects "
           "add unlike spans; compare the sub-projects year by year in the chart below and in "
           "<code>Report/comparison.csv</code>.</p>";
}

void append_side_marks(std::string& out, const comparison_side& side) {
  // A side without marks adds no list item, so append_marks can call this for both sides when only
  // one is marked.
  if (side.marks.empty()) return;
  out += "<li><strong>";
  append_escaped(out, side.label);
  out += "</strong>: ";
  for (std::size_t k = 0; k < side.marks.size(); ++k) {
    if (k > 0) out += "; ";
    append_escaped(out, side.marks[k]);
  }
  out += "</li>";
}

void append_marks(std::string& out, const comparison_page_inputs& in) {
  // This paragraph needs both lists to be empty; a single mark on either side leads to the alarm
  // box instead.
  if (in.here.marks.empty() && in.there.marks.empty()) {
    out += "<p class=\"clean\" id=\"comparison-clean\">Both sides were checked: their inputs are clean and their "
           "results complete and current.</p>";
    return;
  }
  out += "<div class=\"alarm\" id=\"comparison-marks\"><p><strong>This comparison is drawn from marked "
         "results</strong>; what marks them:</p><ul>";
  append_side_marks(out, in.here);
  append_side_marks(out, in.there);
  out += "</ul></div>";
}

void append_unmatched(std::string& out, const comparison_page_inputs& in) {
  const workspace_comparison& c = in.comparison;
  // Pairing each tag list with its side lets one body serve both directions. The side is
  // recognised by address, not by label, so data-unmatched stays right even if both sides have the
  // same label.
  for (const auto& [tags, side] : {std::pair{&c.only_here, &in.here}, std::pair{&c.only_there, &in.there}}) {
    if (tags->empty()) continue;
    out += "<p class=\"note warning\" data-unmatched=\"";
    out += side == &in.here ? "here" : "there";
    out += "\">Only in <strong>";
    append_escaped(out, side->label);
    out += "</strong>, compared with nothing on the other side: ";
    for (std::size_t k = 0; k < tags->size(); ++k) {
      if (k > 0) out += ", ";
      out += "<span class=\"tag\">";
      append_escaped(out, (*tags)[k]);
      out += "</span>";
    }
    out += ".</p>";
  }
}

// The sums over the years of one row of the chart: a stage's value on one side.
std::optional<double> sum_of(const workspace_comparison& c, const std::string& tag, stage s, bool here) {
  // Takes the first matching CO2e row that covers all years and skips the rows of single years. If
  // no row matches the result is empty, which the chart treats as zero for a stage and as "none"
  // for a total.
  for (const comparison_row& row : c.rows)
    if (row.tag == tag && row.all_years() && row.stage == s && row.which == gas::co2e)
      return here ? row.values.here : row.values.there;
  return std::nullopt;
}

// Each tag becomes one pair of bars, in row order. The row that sums all sub-projects is left out,
// as the chart is split by sub-project.
std::vector<std::string> chart_tags(const workspace_comparison& c) {
  std::vector<std::string> tags;
  for (const comparison_row& row : c.rows)
    if (row.all_years() && row.stage == stage::total && row.which == gas::co2e && !row.all_subprojects())
      tags.push_back(row.tag);
  return tags;
}

void append_both_chart(std::string& out, const comparison_page_inputs& in) {
  const workspace_comparison& c = in.comparison;
  const std::vector<std::string> tags = chart_tags(c);
  // A first pass finds the longest bar, because the scale must be fixed before anything is drawn.
  // Negative stages count as zero, so the stack can exceed the total: parts of 300, 50 and -40
  // stack to 350 but add up to 310. Both lengths are therefore considered.
  double high = 0.0;
  for (const std::string& tag : tags)
    for (const bool here : {true, false}) {
      double stacked = 0.0;
      for (const svg::stacked_style& part : svg::stacked)
        stacked += std::max(0.0, sum_of(c, tag, part.which, here).value_or(0.0));
      high = std::max({high, stacked, sum_of(c, tag, stage::total, here).value_or(0.0)});
    }
  const axis_scale scale = nice_scale(0.0, high, 5);
  // Maps a value linearly to a horizontal position and needs scale.high above scale.low. On a
  // scale from 0 to 400, the value 100 lands at 200 + 690 * 0.25 = 372.5.
  const auto x = [&](double v) { return plot_left + (plot_right - plot_left) * (v - scale.low) / (scale.high - scale.low); };
  // A row takes 2 * 14 + 14 = 42 units. The second row starts at 82, with its bars at 82 to 96 and
  // 98 to 112, which leaves 12 units before the third.
  const double row_height = 2.0 * bar_height + 14.0;
  const double bottom = first_row_y + row_height * static_cast<double>(tags.size());
  out += "<svg class=\"chart comparison-both\" viewBox=\"0 0 ";
  put(out, view_width);
  out += ' ';
  // The extra 50 units below the rows hold the axis numbers at +16 and the axis title at +38.
  put(out, bottom + 50.0);
  out += "\" role=\"img\" aria-labelledby=\"comparison-both-title\"><title id=\"comparison-both-title\">CO2e over "
         "the years by sub-project and stage, both sides</title>";
  svg::append_stage_swatches(out, plot_left, legend_y);
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const double top = first_row_y + row_height * static_cast<double>(i);
    out += "<g data-tag=\"";
    append_escaped(out, tags[i]);
    out += "\">";
    svg::append_text(out, 4.0, top + bar_height + 4.0, "start", tags[i], " font-weight=\"600\"");
    for (const bool here : {true, false}) {
      const double y = top + (here ? 0.0 : bar_height + 2.0);
      const comparison_side& side = here ? in.here : in.there;
      svg::append_text(out, plot_left - 6.0, y + bar_height - 3.0, "end", side.label, " class=\"side\"");
      const std::optional<double> total = sum_of(c, tags[i], stage::total, here);
      // Without a total no stage is drawn for this side, even if single stages have values. The
      // other side's bar keeps its place.
      if (!total) {
        svg::append_text(out, plot_left + 4.0, y + bar_height - 3.0, "start", "none", " class=\"side\"");
        continue;
      }
      // The running end of the stack is kept in data units and converted only when a rectangle is
      // placed, so neighbouring stages meet without a gap.
      double from = 0.0;
      for (const svg::stacked_style& part : svg::stacked) {
        // Has to clamp just as the scale pass above does, otherwise the stack could run past the
        // plot.
        const double v = std::max(0.0, sum_of(c, tags[i], part.which, here).value_or(0.0));
        out += "<rect data-series=\"";
        out += modelio::stage_name(part.which);
        out += here ? "\" data-side=\"here\"" : "\" data-side=\"there\"";
        attr(out, "x", x(from));
        attr(out, "y", y);
        attr(out, "width", x(from + v) - x(from));
        attr(out, "height", bar_height);
        out += " fill=\"";
        out += part.colour;
        out += here ? "\"" : "\" fill-opacity=\"0.55\"";
        out += "><title>";
        append_escaped(out, std::string(side.label) + ", " + std::string(modelio::stage_name(part.which)) + ": " +
                                grouped(v) + " " + std::string(in.unit));
        out += "</title></rect>";
        from += v;
      }
      // The number is the true total, set after whichever is longer, the stack or the total, so
      // that it does not cover the bar when negative stages make them differ.
      svg::append_text(out, x(std::max(from, *total)) + 6.0, y + bar_height - 3.0, "start", in_millions(*total));
    }
    out += "</g>";
  }
  for (int k = 0; k <= 10; ++k) {
    const double v = scale.low + scale.step * k;
    // The small tolerance keeps the last label when repeated rounding puts it a hair above
    // scale.high. The loop bound caps the labels at eleven.
    if (v > scale.high + scale.step * 1e-9) break;
    svg::append_text(out, x(v), bottom + 16.0, "middle", axis_number(v, 1e6));
  }
  svg::append_text(out, (plot_left + plot_right) / 2.0, bottom + 38.0, "middle",
                   "CO2e over the years, " + scaled_unit(1e6, in.unit));
  out += "</svg>";
}

void append_difference_chart(std::string& out, const comparison_page_inputs& in) {
  // The pointers refer to rows owned by the comparison, which is const here, so they stay valid
  // while the chart is built.
  std::vector<const comparison_row*> years;
  for (const comparison_row& row : in.comparison.rows)
    if (row.all_subprojects() && !row.all_years() && row.stage == stage::total && row.which == gas::co2e)
      years.push_back(&row);
  // Both limits start at zero so that the range passed to nice_scale includes the zero line from
  // which the bars grow, even if all differences have one sign.
  double low = 0.0;
  double high = 0.0;
  for (const comparison_row* row : years)
    if (const std::optional<double> d = row->values.difference()) {
      low = std::min(low, *d);
      high = std::max(high, *d);
    }
  const axis_scale scale = nice_scale(low, high, 5);
  constexpr double left = 70.0;
  constexpr double right = view_width - 20.0;
  constexpr double top = 20.0;
  constexpr double bottom = 240.0;
  // SVG coordinates grow downwards, so the mapping is turned over. On a scale from -100 to 300,
  // zero lies at 240 - 220 * 100 / 400 = 185 and 300 lies at 20.
  const auto y = [&](double v) { return bottom - (bottom - top) * (v - scale.low) / (scale.high - scale.low); };
  // The 910 units of width are shared equally among the years: 20 years give slots of 45.5.
  // Without years the value is a placeholder that no bar uses.
  const double slot = years.empty() ? 1.0 : (right - left) / static_cast<double>(years.size());
  out += "<svg class=\"chart comparison-difference\" viewBox=\"0 0 ";
  put(out, view_width);
  out += " 300\" role=\"img\" aria-labelledby=\"comparison-difference-title\"><title "
         "id=\"comparison-difference-title\">Difference of total CO2e by year, all sub-projects</title>";
  for (int k = 0; k <= 12; ++k) {
    const double v = scale.low + scale.step * k;
    if (v > scale.high + scale.step * 1e-9) break;
    svg::append_text(out, left - 6.0, y(v) + 4.0, "end", axis_number(v, 1e6));
  }
  // Rounds the number of years over 12 upwards, which keeps the year labels to twelve at most. For
  // 20 years it is 31 / 12 = 2, so every second year is labelled; up to 12 years all are.
  const std::size_t every = std::max<std::size_t>(1, (years.size() + 11) / 12);
  for (std::size_t k = 0; k < years.size(); ++k) {
    const double cx = left + slot * (static_cast<double>(k) + 0.5);
    if (k % every == 0) svg::append_text(out, cx, bottom + 18.0, "middle", years[k]->year);
    const std::optional<double> d = years[k]->values.difference();
    // A year without a difference keeps its slot and shows a dash at the zero line, so that it is
    // not mistaken for a difference of zero.
    if (!d) {
      svg::append_text(out, cx, y(0.0) - 4.0, "middle", "\u2013", " data-gap=\"1\"");
      continue;
    }
    out += "<rect data-year=\"";
    append_escaped(out, years[k]->year);
    out += "\"";
    attr(out, "x", cx - slot * 0.35);
    // A rectangle is given by its upper edge and a height that is not negative. The upper edge is
    // the value for a positive difference and the zero line for a negative one.
    attr(out, "y", std::min(y(*d), y(0.0)));
    attr(out, "width", slot * 0.7);
    attr(out, "height", std::fabs(y(*d) - y(0.0)));
    // Below zero this side emits less than the other and the bar is green; otherwise it is red.
    out += *d < 0 ? " fill=\"#1b9e77\"><title>" : " fill=\"#c0392b\"><title>";
    append_escaped(out, years[k]->year + ": " + signed_grouped(*d) + " " + std::string(in.unit));
    out += "</title></rect>";
  }
  // The zero line comes after the bars so that it is painted over their edges.
  out += "<path d=\"M";
  put(out, left);
  out += ',';
  put(out, y(0.0));
  out += 'H';
  put(out, right);
  out += "\" stroke=\"#555555\"/>";
  svg::append_text(out, (left + right) / 2.0, 290.0, "middle",
                   "Difference of total CO2e, " + std::string(in.here.label) + " less " + std::string(in.there.label) +
                       ", " + scaled_unit(1e6, in.unit));
  out += "</svg>";
}

}  // namespace

substitution_marker read_substitution_marker() {
  substitution_marker m;
  std::ifstream file{std::string(alternative_marker_path)};
  // A file that cannot be opened yields the marker as constructed. Once it opens, present is set
  // even if none of its lines is recognised.
  if (!file) return m;
  m.present = true;
  std::string line;
  constexpr std::string_view of = "substitution alternative of ";
  constexpr std::string_view onsite = "onsite assumption: ";
  while (std::getline(file, line)) {
    // getline removes only the line feed, so a file with Windows line ends would otherwise leave a
    // carriage return at the end of the values.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Prefixes must match exactly from the start of the line, and other lines are ignored. If a
    // prefix occurs twice, the later line wins.
    if (line.starts_with(of)) m.of = line.substr(of.size());
    if (line.starts_with(onsite)) m.onsite_assumption = line.substr(onsite.size());
  }
  return m;
}

std::string comparison_section(const comparison_page_inputs& in) {
  std::string out = "<section id=\"comparison\" class=\"glance\"><h2>";
  append_escaped(out, in.here.label);
  out += " against ";
  append_escaped(out, in.there.label);
  out += "</h2>";
  append_sentence(out, in);
  append_difference_notes(out, in);
  append_marks(out, in);
  append_unmatched(out, in);
  append_both_chart(out, in);
  append_difference_chart(out, in);
  out += "<p class=\"files\">Every sub-project, stage, gas and year of both sides, the difference and the change "
         "in per cent: <code>Report/comparison.csv</code>.</p></section>";
  return out;
}

}  // namespace ghgreport
