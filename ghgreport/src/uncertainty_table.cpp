// Uncertainty as an inventory reports it.

#include "ghgreport/uncertainty_table.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ghgreport/chart.hpp"
#include "ghgreport/html_text.hpp"
#include "ghgreport/number_text.hpp"
#include "modelio/workspace_files.hpp"

namespace ghgreport {
namespace {

// The wording of the warning in append_uncertainty_table says "a tenth", so this value and that
// text have to change together.
constexpr double widest_stable_interval = 0.1;  // of the half-range, as ghguncertainty warns

// The tags go in raw and only the text is escaped, so callers pass plain text; text that is
// already HTML would be escaped twice.
void append_code(std::string& out, std::string_view text) {
  out += "<code>";
  append_escaped(out, text);
  out += "</code>";
}

// Returns HTML ready to append: the dash for NaN or infinity is an entity, so the result must not
// go through append_escaped. The sign is printed for gains too: 12.34 gives "+12.3 %".
std::string signed_percent(double v) {
  if (!std::isfinite(v)) return "&#8212;";
  char text[64];
  std::snprintf(text, sizeof text, "%+.1f %%", v);
  return text;
}

// The trend to `last`, or dashes.
void append_trend_cells(std::string& out, const spread_trend* last) {
  // Two cells are written here as well, so that the row keeps the seven columns of the table head.
  if (last == nullptr) {
    out += "<td>&#8212;</td><td class=\"num\">&#8212;</td>";
    return;
  }
  out += "<td>";
  append_escaped(out, last->base_year);
  out += " to ";
  append_escaped(out, last->year);
  out += ": " + signed_percent(last->percent_deterministic) + "</td><td class=\"num\">" +
         signed_percent(last->percent_p2_5) + " to " + signed_percent(last->percent_p97_5) + "</td>";
}

// Strips spaces only, not tabs or line ends. The result is a view into the caller's text and lives
// no longer than that text.
std::string_view trimmed(std::string_view t) noexcept {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

// For all sub-projects together, the last year that every sub-project has:
// a later one would compare a sum without some of them with one with all.
const spread_trend* last_common(const workspace_stages& workspace, const std::vector<spread_trend>& trend) {
  // Searches from the newest year back, so the first hit is the latest common year. If one
  // sub-project ends in 2040 and another in 2050, the 2050 entry is passed over and 2040 is
  // returned, provided both have it. The pointer refers into `trend`, which must outlive its use;
  // null means no year is shared.
  for (auto t = trend.rbegin(); t != trend.rend(); ++t) {
    const bool everywhere = std::all_of(workspace.subprojects.begin(), workspace.subprojects.end(), [&](const subproject_stages& sub) {
      // The years come from the total stage of the workspace, not from the uncertainty results,
      // and are trimmed before they are compared with the trend's year.
      const auto& years = sub[modelio::stage::total].years;
      return std::any_of(years.begin(), years.end(), [&](const stage_year& y) { return trimmed(y.year.view()) == t->year; });
    });
    if (everywhere) return &*t;
  }
  return nullptr;
}

void append_row(std::string& out, std::string_view number, std::string_view production, const spread& total,
                const spread_trend* trend, std::string_view unit) {
  out += "<tr><td>";
  // The number goes in unescaped; the callers pass decimal digits or the word "All".
  out += number;
  out += "</td><td>";
  if (!production.empty()) append_code(out, production);
  out += "</td><td class=\"num\">";
  append_millions(out, total.deterministic, unit);
  // The ends are shown as distances from the estimate, not as totals: an estimate of 200 with a
  // range of 170 to 250 gives -15.0 % and +25.0 %.
  out += "</td><td class=\"num\">" +
         percent_of(total.p2_5 - total.deterministic, total.deterministic) + "</td><td class=\"num\">" +
         percent_of(total.p97_5 - total.deterministic, total.deterministic) + "</td>";
  append_trend_cells(out, trend);
  out += "</tr>";
}

// How the results were made, from their run manifest, under the table:
// what reruns them to the byte, and the groups' digest.
void append_run(std::string& out, const modelio::run_manifest& m) {
  // A setting absent from the manifest reads as an empty string, so the pointer is never
  // dereferenced when null.
  const auto setting = [&](std::string_view name) {
    const std::string* v = m.setting(name);
    return v != nullptr ? *v : std::string();
  };
  out += "<p class=\"note\" id=\"uncertainty-run\">Made by ";
  append_escaped(out, m.program + " " + m.version);
  out += " with ";
  append_escaped(out, setting("draws"));
  out += " draws, seed ";
  append_escaped(out, setting("seed"));
  out += ", ";
  // Any value other than "lhs", an absent one included, is worded as plain sampling.
  append_escaped(out, setting("sampling") == "lhs" ? std::string("Latin hypercube") : std::string("plain"));
  out += " sampling, the trends from ";
  if (const std::string base = setting("base_year"); base.empty()) {
    out += "each sub-project's first year";
  } else {
    append_escaped(out, base);
  }
  out += "; the same bytes again with ";
  // The command is assembled as plain text and escaped once, as a whole, by append_code.
  std::string again = m.program + " --draws " + setting("draws") + " --seed " + setting("seed") + " --sampling " +
                      setting("sampling");
  // The option is left out when no base year was recorded, matching the "first year" wording
  // above.
  if (!setting("base_year").empty()) again += " --base-year " + setting("base_year");
  append_code(out, again);
  out += " over these inputs.";
  if (const modelio::recorded_file* groups = m.input(modelio::uncertainty_path); groups != nullptr) {
    out += " The groups ";
    append_code(out, modelio::uncertainty_path);
    out += " had SHA-256 ";
    append_code(out, groups->digest);
    out += "; the digests of the ";
    // The groups file is itself one of the inputs and has just been named, so it is taken off the
    // count: five inputs give "4 other files". The subtraction stays inside this branch, where
    // that file was found.
    out += std::to_string(m.inputs.size() - 1);
    out += " other files it read are in ";
    append_code(out, modelio::uncertainty_manifest_path);
    out += ".";
  }
  out += "</p>";
}

}  // namespace

// Dividing by the absolute value keeps the direction of the part when the estimate is negative:
// -20 of -200 gives -10.0 %, still a step downwards. A zero or non-finite estimate has no
// percentage and gives the dash, as HTML.
std::string percent_of(double part, double estimate) {
  if (!std::isfinite(part) || !std::isfinite(estimate) || !(std::fabs(estimate) > 0.0)) return "&#8212;";
  return signed_percent(100.0 * part / std::fabs(estimate));
}

// Compares the confidence interval of each end of the range with half the width of the range. For
// a range of 80 to 120 the half is 20 and the limit 2, so an end known only to within 79 to 81.5,
// a width of 2.5, makes it unstable.
bool range_is_stable(const spread& s) {
  const double half = (s.p97_5 - s.p2_5) / 2.0;
  // The negated comparison also catches NaN. A range without width, or one that is not finite,
  // gives no scale to judge by and raises no warning.
  if (!(half > 0.0) || !std::isfinite(half)) return true;
  const double low = s.p2_5_high - s.p2_5_low;
  const double high = s.p97_5_high - s.p97_5_low;
  // Needed before fmax, which ignores a NaN argument and would judge by the other end alone.
  if (std::isnan(low) || std::isnan(high)) return true;
  return !(std::fmax(low, high) > widest_stable_interval * half);
}

void append_uncertainty_table(std::string& out, const workspace_stages& workspace, const uncertainty_results& u,
                              std::string_view unit) {
  out += "<section id=\"uncertainty\"><h2>Uncertainty</h2><p>As inventories report it: each total CO2e over the "
         "years as ghgtally gives it (the estimate), the ends of its 95 % range in per cent of the estimate, and "
         "the change from the base year to the last year with its 95 % range, in per cent of the base year's "
         "total (for all sub-projects, to the last year that every one of them has).</p><div class=\"wide\"><table class=\"summary\"><thead><tr><th>Sub-project</th><th>Production "
         "file</th><th class=\"num\">";
  out += "Total CO2e (";
  // The head scales the unit by a million to agree with append_millions in the rows; the two must
  // stay in step.
  append_escaped(out, scaled_unit(1e6, unit));
  out += ")</th><th class=\"num\">&#8722;%</th><th class=\"num\">+%</th><th>Trend</th><th class=\"num\">Trend, "
         "95 % range</th></tr></thead><tbody>";
  std::vector<std::string> unstable;
  // The two lists are paired by position, so they must be in the same order; the loop stops at the
  // end of the shorter one.
  for (std::size_t k = 0; k < workspace.subprojects.size() && k < u.subprojects.size(); ++k) {
    const subproject_spread& sub = u.subprojects[k];
    // A sub-project is compared up to its own last trend year, which can be later than the year
    // used in the row for all. The emptiness test must come before back().
    append_row(out, std::to_string(workspace.subprojects[k].number), workspace.subprojects[k].prodfilename.trimmed(),
               sub.total_over_years, u.has_trend && !sub.trend.empty() ? &sub.trend.back() : nullptr, unit);
    if (!range_is_stable(sub.total_over_years)) unstable.push_back(std::to_string(workspace.subprojects[k].number));
  }
  // The empty production name leaves that cell blank.
  append_row(out, "All", "", u.total_of_all, u.has_trend ? last_common(workspace, u.trend_of_all) : nullptr, unit);
  const bool all_unstable = !range_is_stable(u.total_of_all);
  out += "</tbody></table></div>";
  // The note appears only when the results carry a run manifest.
  if (u.run) append_run(out, *u.run);
  if (!unstable.empty() || all_unstable) {
    // "for sub-projects 1, 2 and 3 and for all together", "for all sub-projects together"
    out += "<p class=\"note warning\">The 95 % ranges are not yet stable at " +
           std::to_string(u.total_of_all.draws) + " draws for ";
    if (!unstable.empty()) {
      out += unstable.size() == 1 ? "sub-project " : "sub-projects ";
      for (std::size_t i = 0; i < unstable.size(); ++i) {
        // The last item is joined with "and", the earlier ones with commas; a single item gets
        // neither.
        if (i > 0) out += i + 1 == unstable.size() ? " and " : ", ";
        out += unstable[i];
      }
      if (all_unstable) out += " and for all together";
    } else {
      // With no single sub-project listed, the outer condition guarantees that the total of all is
      // the unstable one.
      out += "all sub-projects together";
    }
    out += ": the confidence interval of an end of the range is wider than a tenth of its half-range. Run "
           "ghguncertainty with more draws (it says how many).</p>";
  }
  out += "</section>";
}

}  // namespace ghgreport
