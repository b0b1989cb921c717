// Report/index.html: the summary table and one section per sub-project.

#include "ghgreport/page.hpp"

#include "modelio/csv_text.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "ghgreport/chart.hpp"
#include "ghgreport/html_text.hpp"
#include "ghgreport/metrics.hpp"
#include "ghgreport/number_text.hpp"
#include "ghgreport/overview.hpp"
#include "ghgreport/summary.hpp"
#include "ghgreport/uncertainty_table.hpp"
#include "accounting/factor_tables.hpp"
#include "modelio/workspace.hpp"

namespace ghgreport {
namespace {

using modelio::stage;

// The notes list at most this many differences, and the values of at most
// this many years that are not numbers; the CSV has them all.
constexpr std::size_t most_listed = 24;
constexpr std::size_t most_gap_years = 12;
// The drivers of the spread named for each sub-project.
constexpr std::size_t most_drivers = 3;

// Written into the page's head as it stands, so the page needs no other file for its looks. Some
// class names are made at run time: append_finding_table uses the severity word itself as the
// class of a cell, which is why td.error, td.warning and td.note exist. Renaming a class means
// changing the functions below as well.
constexpr std::string_view style = R"css(
:root { color-scheme: light; }
body { font-family: system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue", Arial, sans-serif;
  margin: 0 auto; max-width: 1160px; padding: 0 16px 40px; color: #1a1a1a; background: #fff;
  line-height: 1.45; }
h1 { font-size: 1.6em; margin: 24px 0 6px; }
h2 { font-size: 1.25em; margin: 32px 0 8px; padding-bottom: 4px; border-bottom: 1px solid #bbb; }
.tag { font-weight: 600; }
.name { font-style: italic; }
p.clean { color: #1e6b3a; margin: 4px 0 10px; }
code { font-family: ui-monospace, "DejaVu Sans Mono", Menlo, Consolas, monospace; font-size: 0.92em;
  white-space: pre-wrap; }
a { color: #1f5fa8; }
ul.reading li { margin: 4px 0; }
table { border-collapse: collapse; }
table.summary { width: 100%; font-size: 0.9em; }
.wide { overflow-x: auto; }
th, td { padding: 3px 7px; text-align: left; vertical-align: top; border-bottom: 1px solid #e4e4e4; }
th { border-bottom: 2px solid #999; background: #f4f4f4; }
td.num, th.num { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
tbody.subproject { border-top: 2px solid #aaa; }
tr.total td { font-weight: 600; }
tr.total td[rowspan] { font-weight: normal; }
td.years { white-space: nowrap; }
.left-out { display: block; font-weight: normal; font-size: 0.85em; color: #a93226; white-space: normal; }
.mark { color: #a93226; font-weight: 700; text-decoration: none; }
.chart { display: block; width: 100%; height: auto; }
.chart text { font-size: 13px; fill: #222; }
figure { margin: 10px 0; }
figcaption { font-size: 0.85em; color: #555; }
.note { margin: 10px 0; padding: 6px 10px; background: #fff8e6; border-left: 4px solid #d9a000; }
.note.gaps, .note.warning { background: #fdecea; border-left-color: #c0392b; }
.note table { font-size: 0.9em; margin-top: 4px; }
.note p { margin: 4px 0; }
.files { font-size: 0.85em; color: #444; }
.stale { display: block; font-weight: 700; font-size: 0.85em; color: #a93226; }
.alarm { margin: 12px 0; padding: 10px 14px; background: #fdecea; border: 2px solid #c0392b; }
.alarm p { margin: 4px 0; }
table.findings { font-size: 0.88em; }
td.error { color: #a93226; font-weight: 700; }
td.warning { color: #8a5a00; font-weight: 700; }
td.note { color: #555; }
.range { display: block; font-weight: normal; font-size: 0.85em; color: #333; }
.rounding { font-size: 0.9em; color: #444; margin: 8px 0; }
.rounding p { margin: 4px 0; }
p.headline { font-size: 1.15em; margin: 14px 0 6px; }
p.stale { display: block; }
.chart.overview .file { font-size: 12px; fill: #444; font-family: ui-monospace, "DejaVu Sans Mono", monospace; }
details summary { cursor: pointer; color: #1f5fa8; }
details table { font-size: 0.9em; margin-top: 4px; }
table.metrics td.change { font-size: 0.85em; color: #555; }
table.metrics th, table.metrics td { padding: 3px 5px; }
@media print {
  body { max-width: none; padding: 0; }
  section.subproject { break-inside: avoid-page; }
  a { color: inherit; text-decoration: none; }
  .wide { overflow: visible; }
  .chart .hover { display: none; }
}
)css";

// File names, tags of findings and raw values of the stage files pass through here, so they are
// escaped before they stand between tags.
void code(std::string& out, std::string_view text) {
  out += "<code>";
  append_escaped(out, text);
  out += "</code>";
}

// A sub-project's key beside its number: "<span class="tag">bakk</span>
// <code>Production/prod_bakk.txt</code>", the tag the CSV files and the
// Python package key it by, after its display name when it has one.
void key(std::string& out, const subproject_stages& sub) {
  if (!sub.name.empty()) {
    out += "<span class=\"name\">";
    append_escaped(out, sub.name);
    out += "</span> ";
  }
  out += "<span class=\"tag\">";
  append_escaped(out, sub.tag);
  out += "</span> ";
  code(out, sub.prodfilename.trimmed());
}

// Only 1 takes the singular, so a count of zero reads "0 errors".
std::string plural(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// The anchor of a sub-project's section, also used as the stem of the "-totals" and "-findings"
// anchors. subproject_links and append_stale_note spell the same prefix out themselves, so a
// change here has to be made there too.
std::string subproject_id(const subproject_stages& sub) { return "subproject-" + std::to_string(sub.number); }

// "sub-project 2" / "sub-projects 1, 3 and 4", each a link to its section.
std::string subproject_links(const std::vector<int>& numbers) {
  // The list must not be empty, or the text would name no number; the callers test for that first.
  std::string out = numbers.size() == 1 ? "sub-project " : "sub-projects ";
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) out += i + 1 == numbers.size() ? " and " : ", ";
    out += "<a href=\"#subproject-" + std::to_string(numbers[i]) + "\">" + std::to_string(numbers[i]) + "</a>";
  }
  return out;
}

// The total file's year text stands for the record throughout the page. The index r must be below
// year_count().
std::string_view year_of(const subproject_stages& sub, std::size_t r) {
  return sub[stage::total].years[r].year.view();
}

// "12 years, 2015 to 2026" / "1 year, 2015" / "no years"
std::string years_phrase(const subproject_stages& sub) {
  // Returns markup ready for the page: the year texts come from the files and are escaped here, so
  // callers must not escape the result again.
  const std::size_t n = sub.year_count();
  if (n == 0) return "no years";
  std::string text = plural(n, "year", "years") + ", " + escaped(year_of(sub, 0));
  if (n > 1) text += " to " + escaped(year_of(sub, n - 1));
  return text;
}

// "12 years<br/>2015 to 2026" for the summary table.
std::string years_cell(const subproject_stages& sub) {
  const std::size_t n = sub.year_count();
  if (n == 0) return "no years";
  std::string text = plural(n, "year", "years") + "<br/>" + escaped(year_of(sub, 0));
  if (n > 1) text += " to " + escaped(year_of(sub, n - 1));
  return text;
}

// "about 1 part in 15,000,000" for a difference against its total.
std::string relative_words(double difference, double total) {
  // Gives no text when either number is zero, which also avoids dividing by zero.
  if (std::fabs(total) <= 0.0 || std::fabs(difference) <= 0.0) return {};
  double ratio = std::fabs(total) / std::fabs(difference);
  // A difference above a tenth of the total is no small part, and "1 part in" would be an odd way
  // to put it.
  if (ratio < 10.0) return "";
  // The power of ten that leaves two digits. A difference of 107 in 1,599,535,848 gives a ratio of
  // about 14,948,933; the magnitude is 10 to the 6th, 14.9 rounds to 15, and the text says
  // 15,000,000.
  const double magnitude = std::pow(10.0, std::floor(std::log10(ratio)) - 1.0);
  ratio = std::round(ratio / magnitude) * magnitude;  // two significant digits
  return ", about 1 part in " + grouped(ratio);
}

// In words for whoever decides on these figures: whether the inputs hold
// errors or warnings, and which results are incomplete.
void append_alarms(std::string& out, const page_inputs& in) {
  const workspace_stages& ws = in.workspace;
  // Without findings the counts are those of an empty finding_count, so neither paragraph about
  // the inputs is written.
  const finding_count all = in.findings != nullptr ? in.findings->all : finding_count{};
  // Errors take precedence: a page with both errors and warnings gets the stronger of the two
  // texts, not both.
  if (all.errors > 0) {
    out += "<div class=\"alarm\" id=\"inputs-alarm\"><p><strong>Do not rely on these figures yet: the input "
           "files have " +
           count_words(all) +
           ".</strong> An error means that the programs read a number other than the one written, or could not "
           "use a file, so figures computed from it are wrong.";
  } else if (all.warnings > 0) {
    out += "<div class=\"alarm\" id=\"inputs-alarm\"><p><strong>Check these figures before relying on them: "
           "the input files have " +
           count_words(all) +
           ".</strong> A warning is something in the inputs that is often a mistake, and may make figures "
           "wrong.";
  }
  // Closes the block that one of the two branches above opened. For the markup to stay balanced,
  // marks() has to be true exactly when there is an error or a warning.
  if (all.marks()) {
    out += " The sub-projects concerned are marked; the <a href=\"#findings\">list of findings</a> says where "
           "each one is and what to do. Once the inputs are put right, run ghgtally and ghgreport again.</p></div>";
  }
  // Independent of the findings: a run can have stopped even where the checks find nothing, so
  // both alarms may appear.
  std::vector<int> incomplete;
  for (const subproject_stages& sub : ws.subprojects)
    if (sub.incomplete()) incomplete.push_back(sub.number);
  if (!incomplete.empty()) {
    out += "<div class=\"alarm\" id=\"incomplete\"><p><strong>Some results are incomplete.</strong> The run "
           "that wrote the results of " +
           subproject_links(incomplete) +
           " stopped before their last year, so they are shown year by year without sums, and no sum of all "
           "sub-projects is given. Run ghgtally again (ghgcheck tells what stops it).</p></div>";
  }
}

// Where the figures come from, and what about their files is odd.
void append_sources(std::string& out, const page_inputs& in) {
  // Says which directory the figures come from, then adds a note for each oddity that applies: an
  // odd number of file names, a judgement by dates, and suspicious coal factors. The notes do not
  // exclude one another.
  const workspace_stages& ws = in.workspace;
  out += "<p>Working directory ";
  code(out, in.workspace_label);
  out += ": " + plural(ws.subprojects.size(), "sub-project", "sub-projects") +
         ", from the stage files that ghgtally wrote. The same figures, one row per sub-project, stage "
         "and year, are in <code>stages.csv</code> beside this page.</p>";
  if (ws.odd_count) {
    out += "<p class=\"note warning\">";
    code(out, modelio::fuel_parameters_path);
    out += " gives an odd number of file names (" + std::to_string(ws.numfiles) +
           "), so production and onsite-emission files are not equal in number. As ghgtally does, " +
           std::to_string(ws.subprojects.size()) +
           " sub-projects were read, files paired by position; check ";
    code(out, modelio::project_areas_path);
    out += ".</p>";
  }
  if (in.stale_by_dates) {
    out += "<p class=\"note\" id=\"by-dates\">";
    // An empty problem text means that no manifest was there at all; judge_stage_files fills it in
    // only when one is present but cannot be used.
    if (in.manifest_problem.empty()) {
      out += "No record of what ghgtally read is there (";
      code(out, modelio::ghgtally_manifest_path);
      out += ", which ghgtally writes with its results: these are of an earlier version)";
    } else {
      out += "The record of what ghgtally read cannot be used (";
      append_escaped(out, in.manifest_problem);
      out += ")";
    }
    out += ", so whether the results are current is judged by the files' dates: an input put back with an old "
           "date is not noticed. Run ghgtally again to have the results judged by the files' contents.</p>";
  }
  // The same flag picks the wording about coal in append_reading, so the note here and the list at
  // the end of the page agree.
  if (in.coal_per_short_ton) {
    out += "<p class=\"note warning\" id=\"coal-units\">The coal factors of ";
    code(out, modelio::factor_table_of(modelio::fuel::coal).path);
    out += " look as if entered in kg per short ton (every CO2 factor a whole number of kilograms, as they are "
           "published per short ton), or could not be read. Entered so, they give the coal part of every figure "
           "in short tons, 10.2 % above tonnes; docs/workspace.md (Coal factors) tells how to enter them.</p>";
  }
}

// Beside the alarms: which sub-projects' results are older than their
// inputs, or, by the run manifest, not from their inputs as they are now.
// Near the top of a page with nothing marked: that the inputs were checked
// and found clean, and the results are complete and current.
void append_clean_note(std::string& out, const page_inputs& in) {
  // Without findings nothing is claimed, since the page cannot tell checked inputs from unchecked
  // ones. Accepted findings do not count as marks, so they do not prevent the note and are
  // mentioned in it instead.
  if (in.findings == nullptr || in.findings->all.marks()) return;
  const workspace_stages& ws = in.workspace;
  const bool stale = std::any_of(in.stale.begin(), in.stale.end(), [](const auto& s) { return s.has_value(); });
  const bool incomplete =
      std::any_of(ws.subprojects.begin(), ws.subprojects.end(), [](const subproject_stages& s) { return s.incomplete(); });
  // Each of these conditions has a notice of its own elsewhere on the page, and a sentence saying
  // that all is well would contradict it.
  if (stale || incomplete || ws.subprojects.empty() || !in.uncertainty_left_off.empty()) return;
  out += "<p class=\"clean\" id=\"inputs-clean\">The inputs were checked (ghgcheck's checks for ghgtally) and "
         "found clean";
  if (in.findings->all.notes > 0)
    out += ", apart from " + count_words(in.findings->all) + " (<a href=\"#findings\">listed below</a>)";
  out += "; every sub-project's results are complete and ";
  // The wording goes no further than the evidence: dates only show that results are no older than
  // their inputs, while digests tie them to the contents.
  out += in.stale_by_dates ? "no older than their inputs" : "computed from the inputs as they are now";
  out += ".</p>";
}

// Gathers all stale sub-projects into one note with links; the reason for each stands in its own
// section, written by append_subproject.
void append_stale_note(std::string& out, const page_inputs& in) {
  const workspace_stages& ws = in.workspace;
  std::vector<int> stale;
  bool by_content = false;
  // The entries of in.stale are matched to the sub-projects by position, so that list must not be
  // longer than the list of sub-projects.
  for (std::size_t i = 0; i < in.stale.size(); ++i) {
    if (!in.stale[i]) continue;
    stale.push_back(ws.subprojects[i].number);
    // The two judgements are told apart by the wording that stale_words picks. A single result
    // judged by content is enough to switch the whole note to the manifest's wording.
    by_content = by_content || stale_words(*in.stale[i]) == changed_inputs_words;
  }
  if (stale.empty()) return;
  out += "<p class=\"note warning\" id=\"stale\"><strong>Some ";
  out += by_content ? changed_inputs_words : stale_results_words;
  out += ".</strong> The stage files of ";
  out += stale.size() == 1 ? "sub-project " : "sub-projects ";
  for (std::size_t i = 0; i < stale.size(); ++i) {
    if (i > 0) out += i + 1 == stale.size() ? " and " : ", ";
    out += "<a href=\"#subproject-" + std::to_string(stale[i]) + "\">" + std::to_string(stale[i]) + "</a>";
  }
  if (by_content) {
    out += " were not computed from the files as they are now (";
    code(out, modelio::ghgtally_manifest_path);
    out += " records what ghgtally read), so the figures below may not be what the inputs give now.</p>";
  } else {
    out += " are older than files they are computed from, so the figures below may not be what the inputs give "
           "now.</p>";
  }
}

// Where the ranges would be, when ghguncertainty's results are there but not
// shown: why, and what to do.
void append_uncertainty_left_off(std::string& out, const page_inputs& in) {
  out += "<section id=\"uncertainty\"><h2>Uncertainty</h2><p class=\"note warning\" id=\"uncertainty-left-off\">"
         "<strong>No ranges are shown: ";
  append_escaped(out, in.uncertainty_left_off);
  out += ".</strong>";
  // Tells the reader on what grounds the results were rejected when only dates were to be had.
  if (in.uncertainty_by_dates) {
    out += " The results have no run manifest (";
    code(out, modelio::uncertainty_manifest_path);
    out += ", which ghguncertainty writes with them), so they are judged by the files' dates.";
  }
  out += "</p></section>";
}

// Said where coal factors look as if entered per short ton.
constexpr std::string_view coal_caveat =
    "; coal factors entered in kg per short ton give the coal part in short tons, 10.2 % above tonnes";
// Said otherwise: whole-kilogram factors are only a sign, so the modeller is
// still told, once and low on the page, which unit the coal table must have:
// the rule ghgtally's arithmetic follows, in its own words.
std::string coal_unit_reminder() {
  std::string unit(accounting::coal_factor_unit);
  const std::string times = " x ";
  // The unit comes as plain text, and its first " x " is turned into a multiplication sign for the
  // page. Without one the text stays as it is. The result is added unescaped, so it may contain
  // markup such as this entity.
  if (const auto at = unit.find(times); at != std::string::npos) unit.replace(at, times.size(), " &#215; ");
  return "; the coal factors in " + unit + " (the published kg per short ton times " +
         std::string(accounting::coal_factor_multiplier_text) + ")";
}

// The general explanations, with three parts that depend on the run: the unit, the sentence on
// coal and the item on the 95 % range. The unit is given by the user and is escaped; the rest is
// fixed text written as markup.
void append_reading(std::string& out, const page_inputs& in) {
  out +=
      "<section id=\"reading\"><h2>Reading this page</h2><ul class=\"reading\">\n"
      "<li>Values are in the mass unit of the onsite-emission files, which every stage file takes over: "
      "here <strong>";
  append_escaped(out, in.unit);
  out +=
      "</strong> (ghgreport is told so with <code>--unit</code>; the files themselves do not say), when the "
      "parameter and factor files hold the units of the table in docs/workspace.md (Units)";
  // Exactly one of the two sentences on coal appears: the caveat where the factors look wrong,
  // otherwise the reminder of the unit they must have.
  out += in.coal_per_short_ton ? std::string(coal_caveat) : coal_unit_reminder();
  out +=
      ". CO2e is "
      "CO2 + 25 &#215; CH4 + 298 &#215; N2O (IPCC AR4, 100 years), for each stage from its own three gases; "
      "<a href=\"#metrics\">other climate metrics</a> are compared in their own section.</li>\n"
      "<li>Sums over the years are sums of the printed values: the whole numbers as the stage files hold "
      "them, added up for this page only.</li>\n"
      "<li>A value that is not a number (Infinity, NaN, or asterisks for a value too large for its 14 "
      "columns) is left out of its sum, and the page says how many years were left out. In a chart a "
      "year where some value is missing is shaded and marked with a red triangle; the stages that have "
      "values are still stacked, a stage without one is marked in the year's bar, and the total's line "
      "breaks where the total has none.</li>\n"
      "<li>ghgtally adds up each total in single precision, which keeps about seven significant digits, "
      "from the individual fuels, and prints every value rounded to a whole number. So a total can differ "
      "from upstream + midstream + downstream by a few units, and by more for large values. Each "
      "sub-project's note says where.</li>\n";
  if (in.uncertainty != nullptr)
    out +=
        "<li>The 95 % range is the span from the 2.5th to the 97.5th percentile of the Monte Carlo draws that "
        "ghguncertainty made (<code>uncertainty.csv</code> beside this page). Each sub-project's chart draws "
        "it as a grey band around the total, the chart at the top as a whisker." +
        std::string(in.uncertainty_by_dates
                        ? " These results have no run manifest (<code>Report/uncertainty-manifest.txt</code>: they are "
                          "of an earlier version of ghguncertainty), so they are taken as current by the files' dates."
                        : "") +
        "</li>\n";
  out += "</ul></section>";
}

// A band with NaN at either end has no range to show; "NaN to NaN" would read as one.
constexpr std::string_view range_not_available = "95 % range: not available (NaN in the draws)";

// Applies the same test as the overview's ranges, so tables and chart agree on which ranges exist.
// An infinite end still counts as known.
bool range_known(const spread& r) { return !std::isnan(r.p2_5) && !std::isnan(r.p97_5); }

// A figure of the prose in millions of the unit to three significant digits
// like the tables, the whole number on hover: "<span title="204,145,100 t">204</span> Mt".
void append_prose_millions(std::string& out, double value, std::string_view unit) {
  append_millions(out, value, unit);
  out += ' ';
  append_escaped(out, scaled_unit(1e6, unit));
}

// "14.1 to 16.2 Mt" (the whole numbers on hover), or that it is not available.
void append_range(std::string& out, const spread& r, std::string_view unit) {
  // The unit is written once, after the upper end, so the lower one goes through append_millions
  // and only the upper one through append_prose_millions.
  if (!range_known(r)) {
    out += "not available (NaN in the draws)";
    return;
  }
  append_millions(out, r.p2_5, unit);
  out += " to ";
  append_prose_millions(out, r.p97_5, unit);
}

// The sum of an incomplete sub-project is no total: none is given.
constexpr std::string_view not_summed = "&#8212;<span class=\"left-out\">not summed: incomplete</span>";

// "95 %: 191 to 221", in millions of the unit, the whole numbers on hover.
void append_range_in_millions(std::string& out, const spread& r, std::string_view unit) {
  out += "<span class=\"range\">";
  if (range_known(r)) {
    out += "95 %: ";
    append_millions(out, r.p2_5, unit);
    out += " to ";
    append_millions(out, r.p97_5, unit);
  } else {
    out += range_not_available;
  }
  out += "</span>";
}

// Writes one cell of the summary table. The cases go from the strongest reason for having no sum
// to the weakest: incomplete results, no years, no year that is a number. Only then is the sum
// shown, with the number of years it leaves out, if any.
void append_sum_cell(std::string& out, const subproject_stages& sub, const subproject_summary& summary,
                     stage s, gas g, const subproject_spread* band, std::string_view unit) {
  const gas_sum& sum = summary.sum(s, g);
  out += "<td class=\"num\">";
  if (sub.incomplete()) {
    out += not_summed;
  } else if (sub.year_count() == 0) {
    // This case must come before the next one, because with no years the count left out also
    // equals the count of years, and the cell would blame the values.
    out += "&#8212;";
  } else if (sum.left_out == sub.year_count()) {
    out += "&#8212;<span class=\"left-out\">no year is a number</span>";
  } else {
    append_millions(out, sum.sum, unit);
    // The dagger links to the "-totals" block that append_mismatch_note writes, and it stands only
    // in the row of the total, since that is the figure in doubt.
    if (s == stage::total && summary.totals_differ_beyond_rounding(g))
      out += " <a class=\"mark\" href=\"#" + subproject_id(sub) +
             "-totals\" title=\"in some years the total differs from the sum of its stages by more than rounding "
             "explains\">&#8224;</a>";
    if (sum.left_out > 0)
      out += "<span class=\"left-out\">" + plural(sum.left_out, "year", "years") +
             " not a number, left out</span>";
  }
  // The ranges are shown for CO2e alone, and the stage's own value serves as the index into them.
  if (band != nullptr && g == gas::co2e)
    append_range_in_millions(out, band->over_years_by_stage[static_cast<std::size_t>(s)], unit);
  out += "</td>";
}

// Returns null when there are no uncertainty results or they cover fewer sub-projects, so callers
// need only this one test before they show a range. The pointer refers into the page's inputs.
const subproject_spread* spread_of(const page_inputs& in, std::size_t i) {
  return in.uncertainty != nullptr && i < in.uncertainty->subprojects.size() ? &in.uncertainty->subprojects[i]
                                                                             : nullptr;
}

// The bound is tested first, so a list of results that is empty or too short counts as not stale.
bool is_stale(const page_inputs& in, std::size_t i) { return i < in.stale.size() && in.stale[i].has_value(); }

// The findings that bear on sub-project i: its own and those in shared files.
finding_count bearing_on(const page_inputs& in, std::size_t i) {
  return in.findings != nullptr ? in.findings->bearing_on(i) : finding_count{};
}

// "inputs: 1 error and 2 warnings"; empty when nothing bears on it.
std::string inputs_mark(const page_inputs& in, std::size_t i) {
  // Accepted findings alone give no mark, because marks() does not count them.
  const finding_count c = bearing_on(in, i);
  return c.marks() ? "inputs: " + count_words(c) : std::string();
}

// "incomplete: ..., fix the input (...) and run ghgtally again" where an
// input error stops the run.
std::string incomplete_mark(const page_inputs& in, std::size_t i) {
  return incomplete_words(in.workspace.subprojects[i], in.findings != nullptr ? in.findings->first_error_of(i) : "");
}

// The marks under a sub-project's name in the tables.
void append_marks(std::string& out, const page_inputs& in, std::size_t i) {
  // The three marks are independent and can all appear, in this order: incomplete, stale, inputs.
  // The summary table and the table of metrics share them, so a sub-project is marked alike in
  // both.
  const subproject_stages& sub = in.workspace.subprojects[i];
  if (sub.incomplete()) out += "<span class=\"stale\">" + incomplete_mark(in, i) + "</span>";
  if (is_stale(in, i)) {
    out += "<span class=\"stale\">";
    out += stale_words(*in.stale[i]);
    out += "</span>";
  }
  // The link leads to the "-findings" block of the sub-project's section.
  // append_subproject_findings writes that block whenever a finding of its own or one in a shared
  // file needs a mark, so the two conditions have to stay in step.
  if (const std::string inputs = inputs_mark(in, i); !inputs.empty())
    out += "<a class=\"stale\" href=\"#" + subproject_id(sub) + "-findings\">" + inputs + "</a>";
}

// What the chart of sub-project i says above its plot; empty for none.
std::string chart_mark(const page_inputs& in, std::size_t i) {
  // Joins the short reasons into one line, for example "Incomplete: 3 of 12 years; inputs: 1
  // error". The same text serves the chart at the top and the one in the sub-project's section.
  const subproject_stages& sub = in.workspace.subprojects[i];
  std::vector<std::string> parts;
  if (sub.incomplete())
    parts.push_back("incomplete: " + std::to_string(sub.year_count()) + " of " +
                    std::to_string(std::max<std::int32_t>(sub.asked_years, 0)) + " years");
  // Short, to fit beside the legend: the inputs' errors, else their warnings.
  const finding_count inputs = bearing_on(in, i);
  if (inputs.errors > 0) parts.push_back("inputs: " + plural(inputs.errors, "error", "errors"));
  else if (inputs.warnings > 0) parts.push_back("inputs: " + plural(inputs.warnings, "warning", "warnings"));
  // Uses the wording that stale_words picks to tell a judgement by dates from one by content.
  if (is_stale(in, i))
    parts.emplace_back(stale_words(*in.stale[i]) == stale_results_words ? "older than its inputs"
                                                                        : "computed from other inputs");
  std::string mark;
  for (const std::string& part : parts) mark += (mark.empty() ? "" : "; ") + part;
  // Raises the first letter by the distance between the two ASCII cases. This works because every
  // part above starts with a small letter, and the test guards against an empty text, which has no
  // first character.
  if (!mark.empty()) mark.front() = static_cast<char>(mark.front() - 'a' + 'A');
  return mark;
}

// "CO2e (t)"
// "CO2e (Mt)": the tables give millions of the unit.
void append_heading_with_unit(std::string& out, std::string_view what, std::string_view unit) {
  out += what;
  out += " (";
  append_escaped(out, scaled_unit(1e6, unit));
  out += ')';
}

// "-0.84" / "62 %"
std::string two_decimals(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", v);
  std::string t(text);
  // A small negative value such as -0.004 is printed as "-0.00"; the sign would suggest a
  // direction that the rounded figure does not have.
  return t == "-0.00" ? "0.00" : t;
}
std::string share_percent(double share) {
  char text[64];
  // Takes a fraction, not a percentage: 0.617 gives "62 %". In prose a stage's share can exceed
  // 100 % when another stage is negative.
  std::snprintf(text, sizeof text, "%.0f %%", share * 100.0);
  return text;
}

void append_drivers(std::string& out, const std::vector<spread_driver>& drivers, bool known, std::string_view whose) {
  // Nothing is written when the results hold no ranking, which is different from a ranking in
  // which no input has a share.
  if (!known || drivers.empty()) return;
  // A ranking where every share is 0 (the total has no spread, or is not a
  // number in any draw) would name inputs that drive nothing.
  const bool any_share = std::any_of(drivers.begin(), drivers.end(),
                                     [](const spread_driver& d) { return d.variance_share > 0.0; });
  if (!any_share) {
    out += "<p class=\"files\">No input drives the spread of the total for ";
    out += whose;
    out += ": it does not vary over the draws, or is not a number in them.</p>";
    return;
  }
  out += "<p class=\"files\">What drives the spread of the total for ";
  out += whose;
  out += " most (rank correlation of the input's multiplier with the total; its share of the variance):";
  // Takes the first entries as they come, so the list has to arrive with the strongest driver
  // first. At most three are named.
  for (std::size_t d = 0; d < drivers.size() && d < most_drivers; ++d) {
    out += d == 0 ? " " : "; ";
    code(out, drivers[d].group);
    out += " " + two_decimals(drivers[d].rank_correlation) + ", " + share_percent(drivers[d].variance_share);
  }
  out += ".</p>";
}

modelio::stage part_stage(std::size_t k) {
  // Must have the order of the array in overview.cpp, since largest_stage is an index into that
  // one. An index above 2 throws here instead of reading past the end.
  constexpr std::array<stage, 3> parts{stage::upstream, stage::midstream, stage::downstream};
  return parts.at(k);
}

// "sub-project 3 (<span class="tag">pwdr</span> <code>Production/prod_pwdr.txt</code>)"
std::string subproject_words(const page_inputs& in, std::size_t i) {
  // Returns finished markup with a link and the key inside parentheses, so callers append it
  // without escaping.
  const subproject_stages& sub = in.workspace.subprojects[i];
  std::string words = "sub-project <a href=\"#" + subproject_id(sub) + "\">" + std::to_string(sub.number) + "</a> (";
  key(words, sub);
  return words + ")";
}

// The years a sub-project's results hold, "2015–2026" (first and last
// record's year text); empty when it has none.
std::string year_span(const subproject_stages& sub) {
  const std::size_t n = sub.year_count();
  if (n == 0) return {};
  // Takes the first and the last record as they stand in the file, not the smallest and largest
  // year. The texts are trimmed, so that spans differing only in padding compare equal in
  // years_summed.
  const std::string first = escaped(sub[stage::total].years.front().year.trimmed());
  const std::string last = escaped(sub[stage::total].years[n - 1].year.trimmed());
  return n == 1 ? first : first + "\u2013" + last;
}

// The years the headline sums: " over 2015–2026" when every sub-project
// has the same span; when they differ, each one's span, so that the sum is
// not read as one of like periods.
std::string years_summed(const page_inputs& in) {
  const workspace_stages& ws = in.workspace;
  std::vector<std::string> spans;
  for (const subproject_stages& sub : ws.subprojects) spans.push_back(year_span(sub));
  // Needs at least one sub-project, because it reads the first span; append_overview returns early
  // when there is none. If all spans are equal but empty, no sub-project has years, and the
  // general wording is used.
  if (std::all_of(spans.begin(), spans.end(), [&](const std::string& s) { return s == spans.front(); }))
    return spans.front().empty() ? " over their years" : " over " + spans.front();
  std::string words = " over their years, which differ (";
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (i > 0) words += ", ";
    // Names each span by its tag, as in "bakk 2015–2026, pwdr none", so the reader sees which
    // period is unlike the others.
    words += escaped(ws.subprojects[i].tag) + " " + (spans[i].empty() ? std::string("none") : spans[i]);
  }
  return words + "): a sum of unlike periods";
}

// The one sentence with the figures a reader compares.
void append_headline(std::string& out, const page_inputs& in, const overview_figures& figures) {
  // Either gives the sum of all sub-projects with its range and its largest contributors, or says
  // why there is no such sum. Both forms end the same paragraph.
  const workspace_stages& ws = in.workspace;
  const std::string millions_unit = scaled_unit(1e6, in.unit);
  out += "<p class=\"headline\">";
  if (figures.all_summed) {
    out += ws.subprojects.size() == 1 ? "The sub-project: <strong>"
                                      : "All " + std::to_string(ws.subprojects.size()) +
                                            " sub-projects together: <strong>";
    append_millions(out, figures.total, in.unit);
    out += ' ';
    append_escaped(out, millions_unit);
    out += " CO2e</strong>";
    out += years_summed(in);
    if (figures.left_out) out += " (leaving out the years that are not numbers)";
    // Set by overview_figures_of only when the sum is given and both ends of the range are known,
    // so no further test is needed.
    if (figures.range) {
      out += " (95 % range ";
      append_millions(out, figures.range->p2_5, in.unit);
      out += " to ";
      append_millions(out, figures.range->p97_5, in.unit);
      out += ')';
    }
    // Shares make sense only of a finite total above zero: a zero would be a divisor, and a
    // negative one would turn the signs round. With a total of 1,600 and a largest sub-project of
    // 800, the text says "50 % of it".
    if (std::isfinite(figures.total) && figures.total > 0.0) {
      const double stage_share = figures.stages[figures.largest_stage] / figures.total;
      out += ", ";
      // With a single sub-project its share would be the whole, so only the share of the stage is
      // given.
      if (ws.subprojects.size() > 1)
        out += share_percent(figures.subprojects[figures.largest].total / figures.total) + " of it from " +
               subproject_words(in, figures.largest) + " and ";
      out += share_percent(stage_share) + " from the ";
      out += modelio::stage_name(part_stage(figures.largest_stage));
      out += " stage";
    }
    out += ".";
  } else {
    // There are two ways to have no sum of all. If no sub-project is incomplete, none of them had
    // a year with a number; otherwise the incomplete ones are named with links.
    std::vector<int> incomplete;
    for (const subproject_stages& sub : ws.subprojects)
      if (sub.incomplete()) incomplete.push_back(sub.number);
    if (incomplete.empty())
      out += "No sub-project has a total of CO2e over its years: no year's total is a number.";
    else
      out += "No sum of all sub-projects is given: the results of " + subproject_links(incomplete) +
             " are incomplete; the chart shows the others.";
  }
  out += "</p>";
}

// Works out the headline figures once and passes them to both the sentence and the chart, so the
// two cannot disagree.
void append_overview(std::string& out, const page_inputs& in, const std::vector<subproject_summary>& summaries) {
  const workspace_stages& ws = in.workspace;
  if (ws.subprojects.empty()) return;
  const overview_figures figures = overview_figures_of(ws, summaries, in.uncertainty);
  out += "<section id=\"glance\">";
  append_headline(out, in, figures);
  std::vector<std::string> marks;
  bool any_mark = false;
  for (std::size_t i = 0; i < ws.subprojects.size(); ++i) {
    // An empty text is stored for sub-projects without a mark, because the chart finds the marks
    // by position.
    marks.push_back(chart_mark(in, i));
    any_mark = any_mark || !marks.back().empty();
  }
  if (any_mark)
    out += "<p class=\"stale\">The sub-projects framed in red in the chart need a look before their figures "
           "are used: the chart says why, and so do the notes above.</p>";
  out += "<figure>";
  append_overview_chart(out, ws, figures, marks, in.unit);
  out += "<figcaption>CO2e over the years of each sub-project: upstream, midstream and downstream one after "
         "the other along the bar, the total as a black line";
  // The same test as the one for the chart's legend, so the caption mentions a whisker only when
  // one is drawn.
  const bool any_range = std::any_of(figures.subprojects.begin(), figures.subprojects.end(),
                                     [](const subproject_overview& row) { return row.summed && row.range; });
  if (any_range) out += ", its 95 % range (Monte Carlo) as a whisker";
  out += "; the figure at its end is the total in ";
  append_escaped(out, scaled_unit(1e6, in.unit));
  out += ". <a href=\"#reading\">Reading this page</a> says how the figures are made.</figcaption></figure>"
         "</section>";
}

// One table body per sub-project with a row for each stage, then the footnotes that the cells
// turned out to need. The summaries must be in the order of the sub-projects.
void append_summary(std::string& out, const page_inputs& in, const std::vector<subproject_summary>& summaries) {
  const workspace_stages& ws = in.workspace;
  out += "<section id=\"summary\"><h2>Sums over the years</h2>";
  if (ws.subprojects.empty()) {
    out += "<p>The control files list no sub-project.</p></section>";
    return;
  }
  out +=
      "<div class=\"wide\"><table class=\"summary\"><thead><tr><th>Sub-project</th><th>Production "
      "file</th><th>Years</th>"
      "<th>Stage</th>";
  for (const gas g : gases) {
    out += "<th class=\"num\">";
    append_heading_with_unit(out, gas_label(g), in.unit);
    out += "</th>";
  }
  out += "</tr></thead>";
  // Both flags are collected while the cells are written, so an explanation appears below the
  // table only if something in it calls for one.
  bool any_mark = false;
  bool any_rounding = false;
  for (std::size_t i = 0; i < ws.subprojects.size(); ++i) {
    const subproject_stages& sub = ws.subprojects[i];
    const subproject_summary& summary = summaries[i];
    out += "<tbody class=\"subproject\">";
    for (const stage s : modelio::stages) {
      out += s == stage::total ? "<tr class=\"total\">" : "<tr>";
      // The cells for number, file and years are written once and span four rows. This relies on
      // modelio::stages having four entries with the total first; a different order would put
      // these cells beside the wrong row.
      if (s == stage::total) {
        out += "<td rowspan=\"4\"><a href=\"#" + subproject_id(sub) + "\">" + std::to_string(sub.number) +
               "</a></td><td rowspan=\"4\">";
        key(out, sub);
        append_marks(out, in, i);
        out += "</td><td rowspan=\"4\" class=\"years\">" + years_cell(sub) + "</td>";
      }
      out += "<td>";
      out += stage_name(s);
      out += "</td>";
      for (const gas g : gases) {
        append_sum_cell(out, sub, summary, s, g, spread_of(in, i), in.unit);
        // Repeats the conditions under which append_sum_cell sets the dagger, so the footnote is
        // not written without one. A change to one place must be made in the other.
        any_mark = any_mark || (s == stage::total && sub.year_count() > 0 && !sub.incomplete() &&
                                summary.totals_differ_beyond_rounding(g));
        // Counts every difference, also those that rounding explains, which is why it leads to the
        // milder footnote.
        any_rounding = any_rounding || summary.totals_differ(g);
      }
      out += "</tr>";
    }
    out += "</tbody>";
  }
  out += "</table></div><p class=\"files\">In millions of ";
  append_escaped(out, in.unit);
  out += " (";
  append_escaped(out, scaled_unit(1e6, in.unit));
  out += "), to three significant digits; the whole numbers show on hover and are in <code>stages.csv</code>.";
  if (any_rounding)
    out +=
        " A total can differ from the sum of its three stages by a few units: ghgtally adds in single precision "
        "and prints whole numbers. Each sub-project's note says where.";
  out += "</p>";
  if (any_mark)
    out +=
        "<p class=\"files\"><span class=\"mark\">&#8224;</span> In some years this total differs from the sum "
        "of its three stages by more than that rounding explains; the sub-project's note lists them.</p>";
  // The range of all sub-projects together comes from the draws of the sum; the ends of the
  // separate ranges cannot be added up to get it.
  if (in.uncertainty != nullptr) {
    const spread& all = in.uncertainty->total_of_all;
    out += "<p>All sub-projects together, total CO2e over the years: 95 % range ";
    append_range(out, all, in.unit);
    out += " (mean ";
    append_millions(out, all.mean, in.unit);
    out += ", median ";
    append_millions(out, all.p50, in.unit);
    out += ", from " +
           plural(all.draws, "draw", "draws") + ").</p>";
    append_drivers(out, in.uncertainty->drivers_of_all, in.uncertainty->has_drivers, "all sub-projects together");
  }
  out += "</section>";
}

// Every year with a value that is not a number, in any stage and gas.
void append_gap_note(std::string& out, const subproject_stages& sub) {
  // Works in two passes: first the records with a gap in any stage, then the stages that have one
  // in any of those records. The sentence in view names only the counts and stages, and the folded
  // table shows what the files hold.
  std::vector<std::size_t> records;
  for (std::size_t r = 0; r < sub.year_count(); ++r) {
    const bool any = std::any_of(modelio::stages.begin(), modelio::stages.end(), [&](stage s) {
      const auto& values = sub[s].years[r].values;
      return std::any_of(values.begin(), values.end(), [](const stage_value& v) { return !v.is_number(); });
    });
    if (any) records.push_back(r);
  }
  if (records.empty()) return;
  // The stages concerned, for the one sentence that stays in view.
  std::vector<std::string_view> stages_with_gaps;
  for (const stage s : modelio::stages) {
    const bool any = std::any_of(records.begin(), records.end(), [&](std::size_t r) {
      const auto& values = sub[s].years[r].values;
      return std::any_of(values.begin(), values.end(), [](const stage_value& v) { return !v.is_number(); });
    });
    if (any) stages_with_gaps.push_back(stage_name(s));
  }
  out += "<div class=\"note gaps\"><p>" + plural(records.size(), "year holds", "years hold") +
         " values that are not numbers, in ";
  for (std::size_t i = 0; i < stages_with_gaps.size(); ++i) {
    if (i > 0) out += i + 1 == stages_with_gaps.size() ? " and " : ", ";
    out += stages_with_gaps[i];
  }
  out +=
      "; they are left out of the sums, and the other stages of those years are drawn.</p><details><summary>"
      "What the files hold there</summary><table><thead><tr><th>Year</th><th>Stage</th><th>Gas</th><th>As "
      "written</th><th>What it is</th></tr></thead><tbody>";
  // The limit counts years, not table rows, so a listed year is shown with all its gaps and is not
  // cut off midway.
  for (std::size_t i = 0; i < records.size() && i < most_gap_years; ++i) {
    const std::size_t r = records[i];
    for (const stage s : modelio::stages) {
      for (const gas g : gases) {
        const stage_value& v = sub[s].years[r][g];
        if (v.is_number()) continue;
        out += "<tr><td>";
        code(out, sub[s].years[r].year.view());
        out += "</td><td>";
        out += stage_name(s);
        out += "</td><td>";
        out += gas_label(g);
        out += "</td><td>";
        // Shows the text as the file has it, since the point of the table is what was written
        // there; kind_words then explains it.
        code(out, v.text());
        out += "</td><td>";
        out += kind_words(v.kind);
        out += "</td></tr>";
      }
    }
  }
  out += "</tbody></table>";
  // With 15 such years, 12 are listed and the sentence says that 3 more are in stages.csv.
  if (records.size() > most_gap_years)
    out += "<p>The first " + std::to_string(most_gap_years) + " years are listed; " +
           plural(records.size() - most_gap_years, "more is", "more are") + " in stages.csv.</p>";
  out += "</details></div>";
}

// The block's anchor is the target of the dagger in the summary table. It first gives the count
// and the largest difference, then a warning if some are too large for rounding, then a folded
// list.
void append_mismatch_note(std::string& out, const subproject_stages& sub, const subproject_summary& summary) {
  out += "<div class=\"rounding\" id=\"" + subproject_id(sub) + "-totals\">";
  if (summary.mismatches.empty()) {
    out +=
        "<p>Wherever all four are numbers, the total equals upstream + midstream + downstream, gas by "
        "gas.</p></div>";
    return;
  }
  std::vector<std::size_t> years;
  // Drops a record only when it repeats the one just before, so it counts correctly as long as the
  // mismatches are grouped by record. Records 0, 0 and 2 make 2 years.
  for (const total_mismatch& m : summary.mismatches)
    if (years.empty() || years.back() != m.record) years.push_back(m.record);
  // There is a mismatch to point to, because the empty case has returned above.
  const total_mismatch& largest = *largest_mismatch(summary);
  out += "<p>Rounding: the total differs from upstream + midstream + downstream in " +
         plural(summary.mismatches.size(), "place", "places") + " (" + plural(years.size(), "year", "years") +
         " of " + std::to_string(sub.year_count()) + "), by at most " + signed_grouped(largest.difference()) +
         " (";
  out += gas_label(largest.which);
  out += ", ";
  code(out, year_of(sub, largest.record));
  out += relative_words(largest.difference(), largest.total) + ").</p>";
  // The limit itself lies in beyond_rounding(), and the sentence below puts it into words, so the
  // two have to be changed together.
  const auto beyond = static_cast<std::size_t>(std::count_if(
      summary.mismatches.begin(), summary.mismatches.end(), [](const total_mismatch& m) { return m.beyond_rounding(); }));
  if (beyond > 0)
    out += "<p><span class=\"mark\">&#8224;</span> <strong>" +
           plural(beyond, "difference is", "differences are") +
           " larger than rounding explains</strong> (2 for the printed values and 8 units in the last place of a "
           "float of that size): a stage or a fuel may be missing from a total, or the files may come from "
           "different runs.</p>";

  // The largest ones, in file order.
  std::vector<const total_mismatch*> listed;
  // Sorts pointers instead of the mismatches, so the summary, which other parts of the page read,
  // keeps its order.
  for (const total_mismatch& m : summary.mismatches) listed.push_back(&m);
  // Two sorts are needed: the first brings the largest differences to the front so that the cut
  // keeps them, the second puts the survivors back in order of year and gas for reading. When 24
  // or fewer exist, neither is needed.
  if (listed.size() > most_listed) {
    std::stable_sort(listed.begin(), listed.end(), [](const total_mismatch* a, const total_mismatch* b) {
      return std::fabs(a->difference()) > std::fabs(b->difference());
    });
    listed.resize(most_listed);
    std::stable_sort(listed.begin(), listed.end(), [](const total_mismatch* a, const total_mismatch* b) {
      return a->record != b->record ? a->record < b->record : a->which < b->which;
    });
  }
  // The list has its final length here, so comparing it with the full count tells whether the
  // heading may say "All".
  out += "<details><summary>" + std::string(listed.size() < summary.mismatches.size() ? "The largest " : "All ") +
         plural(listed.size(), "difference", "differences") +
         ", year by year</summary><table><thead><tr><th>Year</th><th>Gas</th><th class=\"num\">Total</th><th "
         "class=\"num\">Stages add up to</th><th class=\"num\">Difference</th></tr></thead><tbody>";
  for (const total_mismatch* m : listed) {
    out += "<tr><td>";
    code(out, year_of(sub, m->record));
    out += "</td><td>";
    out += gas_label(m->which);
    out += "</td><td class=\"num\">" + grouped(m->total) + "</td><td class=\"num\">" + grouped(m->stages) +
           "</td><td class=\"num\">" + signed_grouped(m->difference()) + "</td></tr>";
  }
  out += "</tbody></table>";
  if (summary.mismatches.size() > listed.size())
    out += "<p>The " + std::to_string(listed.size()) + " largest of " +
           std::to_string(summary.mismatches.size()) + " are listed.</p>";
  out +=
      "<p>Single precision and whole-number printing make such differences; the stage files are shown as "
      "written.</p></details></div>";
}

// Only the first record that differs is spelled out, with the text of each of the four files; the
// count tells how many more there are.
void append_year_note(std::string& out, const subproject_stages& sub, const subproject_summary& summary) {
  if (summary.year_differences.empty()) return;
  const std::size_t r = summary.year_differences.front();
  out += "<div class=\"note warning\"><p>The year texts of the four stage files differ in " +
         plural(summary.year_differences.size(), "record", "records") + "; the first is record " +
         std::to_string(r + 1) + ":";
  for (const stage s : modelio::stages) {
    // The total comes first in modelio::stages, so it follows the colon with a blank and the
    // others with a comma.
    out += s == stage::total ? " " : ", ";
    out += stage_name(s);
    out += ' ';
    code(out, sub[s].years[r].year.view());
  }
  out +=
      ". The files are paired by position, as ghgtally wrote them; the chart is labelled with the total "
      "file's years.</p></div>";
}

// "+12.3 %" for a value against its base; "" when the base is zero or either
// is not finite.
std::string change_words(double value, double base) {
  // An empty result tells the caller to write nothing, since a change against zero or against a
  // value that is not finite has no percentage.
  if (!std::isfinite(value) || !std::isfinite(base) || std::fabs(base) <= 0.0) return {};
  char text[64];
  // Dividing by the size of the base keeps the sign meaning up or down even when the base is
  // negative: from -100 to -50 gives +50.0 %.
  std::snprintf(text, sizeof text, "%+.1f %%", (value - base) / std::fabs(base) * 100.0);
  std::string t(text);
  // A decrease too small to show would print as "-0.0 %", and this makes it look the same as no
  // change.
  return t == "-0.0 %" ? "+0.0 %" : t;
}

// A sum of CO2e under one metric, with the years it leaves out; none when
// `incomplete`.
void append_metric_cell(std::string& out, const gas_sum& sum, std::size_t years, const gas_sum* base,
                        bool incomplete, std::string_view unit) {
  // The cases follow append_sum_cell, but the one dash covers both no years and no year that is a
  // number. A null base marks the first metric, which has nothing to be compared with.
  out += "<td class=\"num\">";
  if (incomplete) {
    out += not_summed;
  } else if (years == 0 || sum.left_out == years) {
    out += "&#8212;";
  } else {
    append_millions(out, sum.sum, unit);
    if (base != nullptr) {
      const std::string change = change_words(sum.sum, base->sum);
      if (!change.empty()) out += "<span class=\"range\">" + change + "</span>";
    }
    if (sum.left_out > 0)
      out += "<span class=\"left-out\">" + plural(sum.left_out, "year", "years") + " left out</span>";
  }
  out += "</td>";
}

// Names and sources of the metrics are added without escaping, so the table of metrics must hold
// text that is valid as markup.
void append_metric_weights(std::string& out) {
  out += "<table><thead><tr><th>Metric</th><th class=\"num\">CH4</th><th class=\"num\">N2O</th><th>Source</th>"
         "</tr></thead><tbody>";
  for (const climate_metric& m : climate_metrics) {
    out += "<tr><td>";
    out += m.name;
    out += " (<code>";
    out += m.id;
    out += "</code>)</td><td class=\"num\">";
    // Uses the number format of the CSV files, so a weight reads the same here as a number does
    // there.
    modelio::append_csv_number(out, m.ch4);
    out += "</td><td class=\"num\">";
    modelio::append_csv_number(out, m.n2o);
    out += "</td><td>";
    out += m.source;
    out += "</td></tr>";
  }
  out += "</tbody></table>";
}

// How far the choice of metric moves the total of everything.
void append_metric_choice(std::string& out, const metric_comparison& c, std::string_view unit) {
  // In Mt to three significant digits like the tables, the whole number on hover.
  const auto under = [&](std::size_t m) {
    append_millions(out, c.all[m].sum, unit);
    out += ' ';
    append_escaped(out, scaled_unit(1e6, unit));
    out += " under ";
    out += climate_metrics[m].name;
  };
  // The lowest sum is the base, so the change is not negative for a positive total: from 1,500 to
  // 1,600 it is +6.7 %.
  out += "<p>The choice of metric changes the total CO2e of all sub-projects by up to " +
         change_words(c.all[c.highest].sum, c.all[c.lowest].sum) + ": from ";
  under(c.lowest);
  out += " to ";
  under(c.highest);
  out += '.';
  // When the first metric is itself the lowest or the highest, the sentence before has already
  // compared against it, and this one would repeat it.
  if (c.lowest != 0 && c.highest != 0)
    out += " Against the stage files' own metric that is " + change_words(c.all[c.lowest].sum, c.all[0].sum) +
           " to " + change_words(c.all[c.highest].sum, c.all[0].sum) + '.';
  out += "</p>";
}

// Shows the weights, then the effect on the total, then the full table. The sums must be in the
// order of the sub-projects, and they come from the same call that fed the comparison, so the last
// row is the sum of the rows marked total.
void append_metrics(std::string& out, const page_inputs& in, const std::vector<metric_sums>& sums,
                    const metric_comparison& compared) {
  const workspace_stages& ws = in.workspace;
  out +=
      "<section id=\"metrics\"><h2>Climate metrics</h2><p>CO2e depends on the weights given to CH4 and N2O. "
      "The stage files use the first metric below. Here CO2e is worked out again under each metric, in "
      "double precision from the printed CO2, CH4 and N2O values of every year, then summed over the "
      "years; so the first column can differ from the stage files' own CO2e by rounding. The stage files "
      "and <code>stages.csv</code> keep their values as written; <code>metrics.csv</code> beside this page "
      "has every year under every metric.</p>";
  append_metric_weights(out);
  // The weights are of use even without a sub-project, so they are written before this early
  // return.
  if (ws.subprojects.empty()) {
    out += "</section>";
    return;
  }
  // What the choice of metric does to the sum of all comes first; the full
  // table, every sub-project and stage, is folded below it.
  if (compared.comparable()) append_metric_choice(out, compared, in.unit);
  out += "<details class=\"metrics-table\"><summary>Every sub-project and stage under every metric</summary>";
  out +=
      "<div class=\"wide\"><table class=\"summary metrics\"><thead><tr><th>Sub-project</th><th>Stage</th>";
  for (const climate_metric& m : climate_metrics) {
    out += "<th class=\"num\">";
    out += m.name;
    out += "<br/>";
    append_heading_with_unit(out, "CO2e", in.unit);
    out += "</th>";
  }
  out += "</tr></thead>";
  for (std::size_t i = 0; i < ws.subprojects.size(); ++i) {
    const subproject_stages& sub = ws.subprojects[i];
    out += "<tbody class=\"subproject\">";
    for (const stage s : modelio::stages) {
      const auto& by_metric = sums[i][static_cast<std::size_t>(s)];
      out += s == stage::total ? "<tr class=\"total\">" : "<tr>";
      // As in the summary table, the first cell spans the four rows and is written with the total,
      // which has to come first.
      if (s == stage::total) {
        out += "<td rowspan=\"4\"><a href=\"#" + subproject_id(sub) + "\">" + std::to_string(sub.number) +
               "</a>";
        append_marks(out, in, i);
        out += "</td>";
      }
      out += "<td>";
      out += stage_name(s);
      out += "</td>";
      // The first metric gets no base; the others show their change against it in the same row.
      for (std::size_t m = 0; m < metric_count; ++m)
        append_metric_cell(out, by_metric[m], sub.year_count(), m == 0 ? nullptr : &by_metric[0],
                           sub.incomplete(), in.unit);
      out += "</tr>";
    }
    out += "</tbody>";
  }
  out += "<tbody class=\"subproject\"><tr class=\"total\"><td colspan=\"2\">All sub-projects, total</td>";
  // One incomplete sub-project leaves the whole last row without sums, since a total that lacks
  // some years would look like a full one.
  for (std::size_t m = 0; m < metric_count; ++m)
    append_metric_cell(out, compared.all[m], compared.years, m == 0 ? nullptr : &compared.all[0],
                       compared.incomplete, in.unit);
  out += "</tr></tbody></table></div></details></section>";
}

// What a table of findings leaves out, counted, when it shows only some.
void append_findings_left_out(std::string& out, const input_findings& found, const std::vector<std::size_t>& listed,
                              const std::vector<std::size_t>& shown) {
  // Both lists hold positions in the list of findings. Equal lengths mean that nothing was cut,
  // and then no sentence is needed.
  if (shown.size() == listed.size()) return;
  finding_count left;
  std::size_t s = 0;
  for (const std::size_t k : listed) {
    // Walks both lists side by side, which works only if "shown" keeps the order of "listed". With
    // 0, 2, 5, 7 listed and 2, 7 shown, the findings 0 and 5 are counted as left out.
    if (s < shown.size() && shown[s] == k) {
      ++s;
      continue;
    }
    left.add(found.findings[k]);
  }
  std::string kinds;
  const auto add = [&](std::size_t n, std::string_view one, std::string_view many) {
    // Kinds with a count of zero are not mentioned, so the parentheses hold only what was really
    // left out.
    if (n == 0) return;
    if (!kinds.empty()) kinds += ", ";
    kinds += plural(n, one, many);
  };
  add(left.errors, "error", "errors");
  add(left.warnings, "warning", "warnings");
  add(left.notes, "accepted finding", "accepted findings");
  out += "<p>The table shows " + std::to_string(shown.size()) + " of these " + std::to_string(listed.size()) +
         " findings, the errors first, then the warnings, then the accepted findings. The other " +
         std::to_string(listed.size() - shown.size()) + " (" + kinds +
         ") are listed in <code>findings.csv</code> beside this page, with every other finding.</p>";
}

// A table of findings, by their positions in the list, at most
// most_findings_listed of them; with the sub-projects each concerns when
// `with_concerns`.
void append_finding_table(std::string& out, const page_inputs& in, const std::vector<std::size_t>& listed,
                          bool with_concerns) {
  // The findings must be present here; both callers return early when they are not.
  const input_findings& found = *in.findings;
  const std::vector<std::size_t> shown = findings_shown(found.findings, listed, most_findings_listed);
  append_findings_left_out(out, found, listed, shown);
  out += "<div class=\"wide\"><table class=\"findings\"><thead><tr><th>Severity</th><th>Code</th><th>Where</th>";
  if (with_concerns) out += "<th>Concerns</th>";
  out += "<th>Finding</th></tr></thead><tbody>";
  for (const std::size_t k : shown) {
    const ghgcheck::finding& f = found.findings[k];
    const std::string_view severity = severity_word(f);
    // The word serves as the class of the cell and as its text, except that a note is spelled out
    // as accepted.
    out += "<tr><td class=\"";
    out += severity;
    out += "\">";
    out += severity == "note" ? "note (accepted)" : severity;
    out += "</td><td>";
    if (!f.code.empty()) code(out, f.code);
    out += "</td><td>";
    code(out, f.where.file + ":" + std::to_string(f.where.line) + ":" + std::to_string(f.where.column));
    out += "</td>";
    if (with_concerns) {
      out += "<td>";
      // Shared files are tested first, since a finding in one of them bears on every sub-project
      // whatever its own list says. Both in_shared_file and concerns are indexed by the finding's
      // position in the full list, not by its row in the table.
      if (found.in_shared_file[k]) {
        out += "every sub-project";
      } else if (found.concerns[k].empty()) {
        out += "no sub-project's figures";
      } else {
        std::vector<int> numbers;
        // Findings hold positions of sub-projects, while readers know them by number, so each is
        // looked up before the links are made.
        for (const std::size_t i : found.concerns[k]) numbers.push_back(in.workspace.subprojects[i].number);
        out += subproject_links(numbers);
      }
      out += "</td>";
    }
    out += "<td>";
    append_escaped(out, f.message);
    if (!f.accepted_reason.empty()) {
      out += "<br/>Accepted: ";
      append_escaped(out, f.accepted_reason);
    }
    out += "</td></tr>";
  }
  out += "</tbody></table></div>";
}

// Every finding of the checks, in the order they meet them.
void append_findings(std::string& out, const page_inputs& in) {
  // Without findings the section and its anchor are absent. The links to it are written only by
  // texts that themselves depend on findings.
  if (in.findings == nullptr) return;
  const input_findings& found = *in.findings;
  out += "<section id=\"findings\"><h2>Checks of the inputs</h2>";
  if (found.findings.empty()) {
    out +=
        "<p>ghgcheck's checks find nothing to remark in the files ghgtally reads, as they are now.</p></section>";
    return;
  }
  out += "<p>ghgcheck's checks of the files ghgtally reads, as they are now, find " +
         plural(found.all.errors, "error", "errors") + ", " + plural(found.all.warnings, "warning", "warnings") +
         " and " + plural(found.all.notes, "accepted finding", "accepted findings") +
         ". An error is a value that the programs read as a different number than the one written, or a file "
         "they cannot use: the figures that come from it are wrong. A warning is what is often a mistake and "
         "needs a look. An accepted finding is one that a modeller has looked at and accepted, for the reason "
         "given. <code>findings.csv</code> beside this page has the same list.</p>";
  // The table takes a list of positions, so showing everything means passing every position from 0
  // upwards.
  std::vector<std::size_t> every(found.findings.size());
  for (std::size_t k = 0; k < every.size(); ++k) every[k] = k;
  append_finding_table(out, in, every, true);
  out += "</section>";
}

// A sub-project's own findings, and a word on those every sub-project shares.
void append_subproject_findings(std::string& out, const page_inputs& in, std::size_t i) {
  // Lists a sub-project's own findings in a table, while those in shared files are only counted,
  // with a link to the full list, so that they are not repeated in every section.
  if (in.findings == nullptr) return;
  const input_findings& found = *in.findings;
  std::vector<std::size_t> own;
  for (std::size_t k = 0; k < found.findings.size(); ++k)
    if (std::find(found.concerns[k].begin(), found.concerns[k].end(), i) != found.concerns[k].end())
      own.push_back(k);
  const bool shared = found.shared.marks();
  // Accepted findings in shared files alone do not make a block here, but a finding of the
  // sub-project's own does, even an accepted one.
  if (own.empty() && !shared) return;
  const subproject_stages& sub = in.workspace.subprojects[i];
  out += "<div class=\"note";
  // The block is coloured as a warning only if something needs a look; with accepted findings
  // alone it stays a plain note.
  out += bearing_on(in, i).marks() ? " warning" : "";
  out += "\" id=\"" + subproject_id(sub) + "-findings\"><p>";
  if (!own.empty()) {
    const finding_count& mine = found.by_subproject[i];
    out += "The checks find " + (mine.marks() ? count_words(mine) : std::string()) +
           (mine.marks() && mine.notes > 0 ? " and " : "") +
           (mine.notes > 0 ? plural(mine.notes, "accepted finding", "accepted findings") : std::string()) +
           " in this sub-project's files";
    // The sentence goes on to the shared files or ends with a colon before the table. With both
    // kinds it reads like "1 error in this sub-project's files, and 2 warnings in files every
    // sub-project's results come from", then the colon.
    out += shared ? ", and " : ":";
  }
  if (shared)
    out += std::string(own.empty() ? "The checks find " : "") + count_words(found.shared) +
           " in files every sub-project's results come from (in the <a href=\"#findings\">list of "
           "findings</a>)" +
           (own.empty() ? "." : ":");
  out += "</p>";
  if (!own.empty()) append_finding_table(out, in, own, false);
  out += "</div>";
}

// The note of a sub-project whose stage files hold fewer years than asked.
void append_incomplete_note(std::string& out, const page_inputs& in, std::size_t i) {
  const subproject_stages& sub = in.workspace.subprojects[i];
  if (!sub.incomplete()) return;
  // A negative number of years asked for is shown as 0, as in chart_mark.
  out += "<div class=\"note warning\"><p><strong>" + incomplete_mark(in, i) + "</strong>: the stage files hold " +
         std::to_string(sub.year_count()) + " of the " + std::to_string(std::max<std::int32_t>(sub.asked_years, 0)) +
         " years that ";
  code(out, modelio::numyears_path);
  out += " asks for this sub-project";
  // Names each stage file that is absent, since that explains a missing year better than the count
  // alone.
  for (const stage_series& series : sub.stages) {
    if (!series.missing) continue;
    out += "; ";
    code(out, series.filename.trimmed());
    out += " is not there";
  }
  out +=
      ". The run that wrote them stopped. The years they hold are drawn below and are in stages.csv; they are not "
      "summed, since their sum would not be the sub-project's total.</p></div>";
}

// The sums of CO2e by stage, each over the years it has values, when some
// stage leaves years out.
void append_stage_sums(std::string& out, const subproject_stages& sub, const subproject_summary& summary,
                       std::string_view unit) {
  bool any_left_out = false;
  // The total is included in this test but not in the list below, so years missing only from the
  // total also bring out the sums by stage.
  for (const stage s : modelio::stages) any_left_out = any_left_out || summary.sum(s, gas::co2e).left_out > 0;
  if (!any_left_out) return;
  out += " By stage, each over the years it has values:";
  for (const stage s : modelio::stages) {
    if (s == stage::total) continue;
    const gas_sum& sum = summary.sum(s, gas::co2e);
    // Upstream is the first stage left after the total is skipped, so it takes the blank after the
    // colon and the others a semicolon.
    out += s == stage::upstream ? " " : "; ";
    out += stage_name(s);
    out += ' ';
    // A sum over no years would print as 0, which could be taken for no emissions, so the text
    // says that there is none.
    if (sum.left_out == sub.year_count()) {
      out += "none (no year is a number)";
      continue;
    }
    append_prose_millions(out, sum.sum, unit);
    if (sum.left_out > 0) out += " (" + plural(sum.left_out, "year", "years") + " left out)";
  }
  out += '.';
}

// Writes a sub-project's section from what endangers the figures to the figures themselves: stale
// results, incomplete years and findings first, then the sums, the chart and the notes on single
// years. The index i is the position that the findings, the stale results and the ranges share.
void append_subproject(std::string& out, const page_inputs& in, std::size_t i, const subproject_summary& summary) {
  const subproject_stages& sub = in.workspace.subprojects[i];
  const subproject_spread* band = spread_of(in, i);
  out += "<section class=\"subproject\" id=\"" + subproject_id(sub) + "\"><h2>Sub-project " +
         std::to_string(sub.number) + ": ";
  key(out, sub);
  out += "</h2>";
  if (is_stale(in, i)) {
    const stale_results& stale = *in.stale[i];
    out += "<p class=\"note warning\"><strong>";
    out += stale_words(stale);
    out += "</strong>: ";
    // Tested before the cause because a file can be found missing by dates or by the manifest, and
    // the text is the same for both. The last branch is left for results older than an input, the
    // one case that needs the name of a stage file.
    if (stale.input_missing) {
      code(out, stale.newest_input);
      out += " is missing, so these stage files come from an earlier run.</p>";
    } else if (stale.cause == stale_cause::changed) {
      code(out, stale.newest_input);
      out += " has changed since ghgtally read it (";
      code(out, modelio::ghgtally_manifest_path);
      out += " holds the digest of what it read), whatever its date.</p>";
    } else if (stale.cause == stale_cause::not_recorded) {
      code(out, stale.newest_input);
      out += " is not among the files the last ghgtally run read.</p>";
    } else {
      code(out, stale.oldest_stage);
      out += " was written before ";
      code(out, stale.newest_input);
      out += " last changed.</p>";
    }
  }
  append_incomplete_note(out, in, i);
  append_subproject_findings(out, in, i);
  out += "<p>" + years_phrase(sub) + ".";
  // Incomplete results get no sums and no range in this paragraph; append_incomplete_note has
  // already said why.
  if (sub.year_count() > 0 && !sub.incomplete()) {
    const gas_sum& total = summary.sum(stage::total, gas::co2e);
    if (total.left_out == sub.year_count()) {
      out += " No year's total CO2e is a number.";
    } else {
      out += " Total CO2e over the years: ";
      append_prose_millions(out, total.sum, in.unit);
      if (total.left_out > 0) out += " (" + plural(total.left_out, "year", "years") + " left out)";
      out += '.';
    }
    append_stage_sums(out, sub, summary, in.unit);
    if (band != nullptr) {
      const spread& all = band->total_over_years;
      out += " 95 % range of the total over the years: ";
      append_range(out, all, in.unit);
      out += " (mean ";
      append_millions(out, all.mean, in.unit);
      out += ", from " + plural(all.draws, "draw", "draws") + ").";
    }
  }
  out += "</p>";
  if (band != nullptr) append_drivers(out, band->drivers, in.uncertainty->has_drivers, "this sub-project");
  out += "<p class=\"files\">Stage files:";
  for (const stage s : modelio::stages) {
    out += s == stage::total ? " " : ", ";
    code(out, sub[s].filename.trimmed());
  }
  out += "</p><figure>";
  // Hands the chart what the stage files do not hold: the unit, the range, which is null when
  // there is none, and the mark that the chart at the top shows too.
  chart_extras extras;
  extras.unit = in.unit;
  extras.spread = band;
  const std::string mark = chart_mark(in, i);
  extras.mark = mark;
  append_chart(out, sub, summary, extras);
  out +=
      "<figcaption>CO2e by year: upstream, midstream and downstream stacked, the total as a line over "
      "them where it is a number";
  if (band != nullptr) out += ", its 95 % range as a grey band";
  out += ".</figcaption></figure>";
  append_gap_note(out, sub);
  append_year_note(out, sub, summary);
  // Without years there is nothing to compare, and the note would state that all totals agree.
  if (sub.year_count() > 0) append_mismatch_note(out, sub, summary);
  out += "</section>";
}

}  // namespace

// Builds the whole page in one string. The summaries and the sums by metric are worked out first,
// because the sections near the top already need them. Warnings come before any figure, and the
// explanations come last.
std::string report_page(const page_inputs& in) {
  const workspace_stages& ws = in.workspace;
  // Both lists get exactly one entry per sub-project in the loop below; the functions that take
  // them rely on that and index them without a test.
  std::vector<subproject_summary> summaries;
  std::vector<metric_sums> metric_totals;
  summaries.reserve(ws.subprojects.size());
  metric_totals.reserve(ws.subprojects.size());
  std::size_t years = 0;
  for (const subproject_stages& sub : ws.subprojects) {
    summaries.push_back(summarize(sub));
    metric_totals.push_back(sum_metrics(sub));
    years += sub.year_count();
  }
  std::string out;
  // A guess at the final size to save reallocations, and not a limit: 10 years in all reserve
  // 32,768 + 1,600 = 34,368 bytes.
  out.reserve(32768 + years * 160);
  out +=
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"/>"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/><title>Stage results: ";
  append_escaped(out, in.workspace_label);
  out += "</title><style>";
  out += style;
  out += "</style></head><body>";
  out += "<header><h1>Greenhouse-gas emissions by stage</h1>";
  append_alarms(out, in);
  append_stale_note(out, in);
  append_clean_note(out, in);
  // Added without escaping, so it has to be finished markup when it arrives.
  out += in.comparison_html;
  append_overview(out, in, summaries);
  append_sources(out, in);
  out += "</header>";
  append_summary(out, in, summaries);
  // There are three outcomes: the table of ranges, the reason why existing results are not shown,
  // or nothing at all when there is neither.
  if (in.uncertainty != nullptr) {
    append_uncertainty_table(out, ws, *in.uncertainty, in.unit);
  } else if (!in.uncertainty_left_off.empty()) {
    append_uncertainty_left_off(out, in);
  }
  // The comparison is made from the very sums that the table shows, so the two agree.
  append_metrics(out, in, metric_totals, compare_metrics(ws, metric_totals));
  append_findings(out, in);
  for (std::size_t i = 0; i < ws.subprojects.size(); ++i) {
    out += '\n';
    append_subproject(out, in, i, summaries[i]);
  }
  out += '\n';
  append_reading(out, in);
  out += "\n<footer class=\"files\"><p>Written by ghgreport.</p></footer></body></html>\n";
  return out;
}

}  // namespace ghgreport
