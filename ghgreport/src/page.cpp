// Report/index.html: the summary table and one section per sub-project.

#include "ghgreport/page.hpp"

#include <algorithm>
#include <cmath>

#include "ghgreport/chart.hpp"
#include "ghgreport/html_text.hpp"
#include "ghgreport/number_text.hpp"
#include "ghgreport/summary.hpp"
#include "modelio/workspace.hpp"

namespace ghgreport {
namespace {

using modelio::stage;

// The notes list at most this many differences, and the values of at most
// this many years that are not numbers; the CSV has them all.
constexpr std::size_t most_listed = 24;
constexpr std::size_t most_gap_years = 12;

constexpr std::string_view style = R"css(
:root { color-scheme: light; }
body { font-family: system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue", Arial, sans-serif;
  margin: 0 auto; max-width: 1000px; padding: 0 16px 40px; color: #1a1a1a; background: #fff;
  line-height: 1.45; }
h1 { font-size: 1.6em; margin: 24px 0 6px; }
h2 { font-size: 1.25em; margin: 32px 0 8px; padding-bottom: 4px; border-bottom: 1px solid #bbb; }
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
@media print {
  body { max-width: none; padding: 0; }
  section.subproject { break-inside: avoid-page; }
  a { color: inherit; text-decoration: none; }
  .wide { overflow: visible; }
  .chart .hover { display: none; }
}
)css";

void code(std::string& out, std::string_view text) {
  out += "<code>";
  append_escaped(out, text);
  out += "</code>";
}

std::string plural(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string subproject_id(const subproject_stages& sub) { return "subproject-" + std::to_string(sub.number); }

std::string_view year_of(const subproject_stages& sub, std::size_t r) {
  return sub[stage::total].years[r].year.view();
}

// "12 years, 2015 to 2026" / "1 year, 2015" / "no years"
std::string years_phrase(const subproject_stages& sub) {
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
  if (std::fabs(total) <= 0.0 || std::fabs(difference) <= 0.0) return {};
  double ratio = std::fabs(total) / std::fabs(difference);
  if (ratio < 10.0) return "";
  const double magnitude = std::pow(10.0, std::floor(std::log10(ratio)) - 1.0);
  ratio = std::round(ratio / magnitude) * magnitude;  // two significant digits
  return ", about 1 part in " + grouped(ratio);
}

void append_header(std::string& out, const workspace_stages& ws, std::string_view label) {
  out += "<header><h1>Greenhouse-gas emissions by stage</h1><p>Working directory ";
  code(out, label);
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
  out += "</header>";
}

void append_reading(std::string& out) {
  out +=
      "<section id=\"reading\"><h2>Reading this page</h2><ul class=\"reading\">\n"
      "<li>Values are in the mass unit of the onsite-emission files, which ghgtally carries into every stage "
      "file when the parameter and factor files hold the units of the table in docs/workspace.md (Units); "
      "coal factors entered in kg per short ton give the coal part in short tons, 10.2 % above tonnes. CO2e is "
      "CO2 + 25 &#215; CH4 + 298 &#215; N2O, for each stage from its own three gases.</li>\n"
      "<li>Sums over the years are sums of the printed values: the whole numbers as the stage files hold "
      "them, added up for this page only.</li>\n"
      "<li>A value that is not a number (Infinity, NaN, or asterisks for a value too large for its 14 "
      "columns) is left out of its sum, and the page says how many years were left out. In a chart its "
      "year is shaded and marked with a red triangle, and no stack is drawn for it.</li>\n"
      "<li>ghgtally adds up each total in single precision, which keeps about seven significant digits, "
      "from the individual fuels, and prints every value rounded to a whole number. So a total can differ "
      "from upstream + midstream + downstream by a few units, and by more for large values. Each "
      "sub-project's note says where.</li>\n"
      "</ul></section>";
}

void append_sum_cell(std::string& out, const subproject_stages& sub, const subproject_summary& summary,
                     stage s, gas g) {
  const gas_sum& sum = summary.sum(s, g);
  out += "<td class=\"num\">";
  if (sub.year_count() == 0) {
    out += "&#8212;";
  } else if (sum.left_out == sub.year_count()) {
    out += "&#8212;<span class=\"left-out\">no year is a number</span>";
  } else {
    out += grouped(sum.sum);
    if (s == stage::total && summary.totals_differ(g))
      out += " <a class=\"mark\" href=\"#" + subproject_id(sub) +
             "-totals\" title=\"in some years the total differs from the sum of its stages\">&#8224;</a>";
    if (sum.left_out > 0)
      out += "<span class=\"left-out\">" + plural(sum.left_out, "year", "years") +
             " not a number, left out</span>";
  }
  out += "</td>";
}

void append_summary(std::string& out, const workspace_stages& ws,
                    const std::vector<subproject_summary>& summaries) {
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
    out += gas_label(g);
    out += "</th>";
  }
  out += "</tr></thead>";
  bool any_mark = false;
  for (std::size_t i = 0; i < ws.subprojects.size(); ++i) {
    const subproject_stages& sub = ws.subprojects[i];
    const subproject_summary& summary = summaries[i];
    out += "<tbody class=\"subproject\">";
    for (const stage s : modelio::stages) {
      out += s == stage::total ? "<tr class=\"total\">" : "<tr>";
      if (s == stage::total) {
        out += "<td rowspan=\"4\"><a href=\"#" + subproject_id(sub) + "\">" + std::to_string(sub.number) +
               "</a></td><td rowspan=\"4\">";
        code(out, sub.prodfilename.trimmed());
        out += "</td><td rowspan=\"4\" class=\"years\">" + years_cell(sub) + "</td>";
      }
      out += "<td>";
      out += stage_name(s);
      out += "</td>";
      for (const gas g : gases) {
        append_sum_cell(out, sub, summary, s, g);
        any_mark = any_mark || (s == stage::total && sub.year_count() > 0 && summary.totals_differ(g));
      }
      out += "</tr>";
    }
    out += "</tbody>";
  }
  out += "</table></div>";
  if (any_mark)
    out +=
        "<p class=\"files\">&#8224; In some years this total differs from the sum of its three stages; "
        "the sub-project's note lists them.</p>";
  out += "</section>";
}

// Every year with a value that is not a number, in any stage and gas.
void append_gap_note(std::string& out, const subproject_stages& sub) {
  std::vector<std::size_t> records;
  for (std::size_t r = 0; r < sub.year_count(); ++r) {
    const bool any = std::any_of(modelio::stages.begin(), modelio::stages.end(), [&](stage s) {
      const auto& values = sub[s].years[r].values;
      return std::any_of(values.begin(), values.end(), [](const stage_value& v) { return !v.is_number(); });
    });
    if (any) records.push_back(r);
  }
  if (records.empty()) return;
  out += "<div class=\"note gaps\"><p>" + plural(records.size(), "year holds", "years hold") +
         " values that are not numbers; they are left out of the sums:</p><table><thead><tr><th>Year</th>"
         "<th>Stage</th><th>Gas</th><th>As written</th><th>What it is</th></tr></thead><tbody>";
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
        code(out, v.text());
        out += "</td><td>";
        out += kind_words(v.kind);
        out += "</td></tr>";
      }
    }
  }
  out += "</tbody></table>";
  if (records.size() > most_gap_years)
    out += "<p>The first " + std::to_string(most_gap_years) + " years are listed; " +
           plural(records.size() - most_gap_years, "more is", "more are") + " in stages.csv.</p>";
  out += "</div>";
}

void append_mismatch_note(std::string& out, const subproject_stages& sub, const subproject_summary& summary) {
  out += "<div class=\"note\" id=\"" + subproject_id(sub) + "-totals\">";
  if (summary.mismatches.empty()) {
    out +=
        "<p>Wherever all four are numbers, the total equals upstream + midstream + downstream, gas by "
        "gas.</p></div>";
    return;
  }
  std::vector<std::size_t> years;
  for (const total_mismatch& m : summary.mismatches)
    if (years.empty() || years.back() != m.record) years.push_back(m.record);
  const total_mismatch& largest = *largest_mismatch(summary);
  out += "<p>The total differs from upstream + midstream + downstream in " +
         plural(summary.mismatches.size(), "place", "places") + " (" + plural(years.size(), "year", "years") +
         " of " + std::to_string(sub.year_count()) + "). The largest difference is " +
         signed_grouped(largest.difference()) + ", in ";
  out += gas_label(largest.which);
  out += " in ";
  code(out, year_of(sub, largest.record));
  out += relative_words(largest.difference(), largest.total) +
         ". Single precision and whole-number printing make such differences; the stage files are shown as "
         "written.</p>";

  // The largest ones, in file order.
  std::vector<const total_mismatch*> listed;
  for (const total_mismatch& m : summary.mismatches) listed.push_back(&m);
  if (listed.size() > most_listed) {
    std::stable_sort(listed.begin(), listed.end(), [](const total_mismatch* a, const total_mismatch* b) {
      return std::fabs(a->difference()) > std::fabs(b->difference());
    });
    listed.resize(most_listed);
    std::stable_sort(listed.begin(), listed.end(), [](const total_mismatch* a, const total_mismatch* b) {
      return a->record != b->record ? a->record < b->record : a->which < b->which;
    });
  }
  out +=
      "<table><thead><tr><th>Year</th><th>Gas</th><th class=\"num\">Total</th><th class=\"num\">Stages "
      "add up to</th><th class=\"num\">Difference</th></tr></thead><tbody>";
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
  out += "</div>";
}

void append_year_note(std::string& out, const subproject_stages& sub, const subproject_summary& summary) {
  if (summary.year_differences.empty()) return;
  const std::size_t r = summary.year_differences.front();
  out += "<div class=\"note warning\"><p>The year texts of the four stage files differ in " +
         plural(summary.year_differences.size(), "record", "records") + "; the first is record " +
         std::to_string(r + 1) + ":";
  for (const stage s : modelio::stages) {
    out += s == stage::total ? " " : ", ";
    out += stage_name(s);
    out += ' ';
    code(out, sub[s].years[r].year.view());
  }
  out +=
      ". The files are paired by position, as ghgtally wrote them; the chart is labelled with the total "
      "file's years.</p></div>";
}

void append_subproject(std::string& out, const subproject_stages& sub, const subproject_summary& summary) {
  out += "<section class=\"subproject\" id=\"" + subproject_id(sub) + "\"><h2>Sub-project " +
         std::to_string(sub.number) + ": ";
  code(out, sub.prodfilename.trimmed());
  out += "</h2><p>" + years_phrase(sub) + ".";
  if (sub.year_count() > 0) {
    const gas_sum& total = summary.sum(stage::total, gas::co2e);
    out += " Total CO2e over the years: " + grouped(total.sum);
    if (total.left_out > 0) out += " (" + plural(total.left_out, "year", "years") + " left out)";
    out += '.';
  }
  out += "</p><p class=\"files\">Stage files:";
  for (const stage s : modelio::stages) {
    out += s == stage::total ? " " : ", ";
    code(out, sub[s].filename.trimmed());
  }
  out += "</p><figure>";
  append_chart(out, sub, summary);
  out +=
      "<figcaption>CO2e by year: upstream, midstream and downstream stacked, the total as a line over "
      "them.</figcaption></figure>";
  append_gap_note(out, sub);
  append_year_note(out, sub, summary);
  if (sub.year_count() > 0) append_mismatch_note(out, sub, summary);
  out += "</section>";
}

}  // namespace

std::string report_page(const workspace_stages& ws, std::string_view workspace_label) {
  std::vector<subproject_summary> summaries;
  summaries.reserve(ws.subprojects.size());
  std::size_t years = 0;
  for (const subproject_stages& sub : ws.subprojects) {
    summaries.push_back(summarize(sub));
    years += sub.year_count();
  }
  std::string out;
  out.reserve(16384 + years * 160);
  out +=
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"/>"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/><title>Stage results: ";
  append_escaped(out, workspace_label);
  out += "</title><style>";
  out += style;
  out += "</style></head><body>";
  append_header(out, ws, workspace_label);
  append_reading(out);
  append_summary(out, ws, summaries);
  for (std::size_t i = 0; i < ws.subprojects.size(); ++i) {
    out += '\n';
    append_subproject(out, ws.subprojects[i], summaries[i]);
  }
  out += "\n<footer class=\"files\"><p>Written by ghgreport.</p></footer></body></html>\n";
  return out;
}

}  // namespace ghgreport
