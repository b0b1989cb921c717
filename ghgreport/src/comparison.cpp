// Two working directories' results matched by sub-project tag, and
// Report/comparison.csv.

#include "ghgreport/comparison.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

#include "ghgreport/csv.hpp"
#include "modelio/csv_text.hpp"
#include "modelio/subproject_tag.hpp"

namespace ghgreport {
namespace {

using modelio::stage;

// One side's values of one sub-project, or of all together: by year text,
// [stage][gas], none where the value is not a number.
using year_values = std::array<std::array<std::optional<double>, 4>, 4>;
using side_years = std::map<std::string, year_values>;

// Turns one sub-project's stage records into a map keyed by year text, the form in which the sums
// and the matching of the two sides work. The map keeps the years in text order, which span_of
// relies on.
side_years years_of(const subproject_stages& sub) {
  side_years out;
  const std::size_t n = sub.year_count();
  for (std::size_t r = 0; r < n; ++r) {
    // Paired by position as ghgtally wrote them; the total's year names the record.
    year_values& values = out[std::string(sub[stage::total].years[r].year.view())];
    for (const stage s : modelio::stages)
      for (const gas g : gases) {
        const stage_value& v = sub[s].years[r][g];
        // A value that is not a number leaves its slot empty rather than 0, so sum_of and all_of
        // can tell a missing figure from a true zero.
        if (v.is_number()) values[static_cast<std::size_t>(s)][static_cast<std::size_t>(g)] = v.value;
      }
  }
  return out;
}

// The sum over the years, none when some year's value is not a number (or
// there is no year).
std::optional<double> sum_of(const side_years& years, stage s, gas g) {
  if (years.empty()) return std::nullopt;
  double sum = 0.0;
  for (const auto& [year, values] : years) {
    const std::optional<double>& v = values[static_cast<std::size_t>(s)][static_cast<std::size_t>(g)];
    // One gap voids the whole sum: 5 in 2020 and none in 2021 gives none, not 5, which would pass
    // for a full total.
    if (!v) return std::nullopt;
    sum += *v;
  }
  return sum;
}

// All sub-projects of a side together, year by year: a year's value is
// given where every sub-project that has the year has a number for it.
side_years all_of(const std::vector<side_years>& subs) {
  side_years out;
  // Remembers, by year, stage and gas, where some sub-project had no number. The reset value alone
  // cannot show this: with 5, none and 3 for one year, the third sub-project would start again
  // from 0 and leave 3. With the flag the result stays none.
  std::map<std::string, std::array<std::array<bool, 4>, 4>> broken;
  for (const side_years& sub : subs)
    for (const auto& [year, values] : sub) {
      // try_emplace keeps the running sums of a year already there and starts a new year with
      // empty slots. A sub-project without that year neither adds to it nor voids it.
      auto [at, added] = out.try_emplace(year);
      auto& bad = broken[year];
      for (std::size_t s = 0; s < 4; ++s)
        for (std::size_t g = 0; g < 4; ++g) {
          if (!values[s][g]) bad[s][g] = true;
          if (bad[s][g]) {
            at->second[s][g].reset();
            continue;
          }
          at->second[s][g] = at->second[s][g].value_or(0.0) + *values[s][g];
        }
    }
  return out;
}

// Appends, for each stage and gas, the row over all years and then one row per year. Either side
// may be null, for a tag found on one side only; its values then stay none.
void add_rows(std::vector<comparison_row>& rows, std::optional<std::size_t> here, std::optional<std::size_t> there,
              const std::string& tag, const side_years* mine, const side_years* theirs) {
  std::vector<std::string> years;
  for (const side_years* side : {mine, theirs})
    if (side != nullptr)
      for (const auto& entry : *side) years.push_back(entry.first);
  // std::unique drops only neighbouring equals, hence the sort. Sides with 2020, 2021 and 2021,
  // 2022 give 2020, 2021, 2022, and the 2020 row has a value on the first side only.
  std::sort(years.begin(), years.end());
  years.erase(std::unique(years.begin(), years.end()), years.end());
  const auto at = [](const side_years* side, const std::string& year, stage s, gas g) -> std::optional<double> {
    if (side == nullptr) return std::nullopt;
    const auto found = side->find(year);
    if (found == side->end()) return std::nullopt;
    return found->second[static_cast<std::size_t>(s)][static_cast<std::size_t>(g)];
  };
  for (const stage s : modelio::stages)
    for (const gas g : gases) {
      // The year text stays empty in this row. Each side is summed over its own years, not over
      // the merged list.
      comparison_row sum{here, there, tag, s, g, {}, {}};
      if (mine != nullptr) sum.values.here = sum_of(*mine, s, g);
      if (theirs != nullptr) sum.values.there = sum_of(*theirs, s, g);
      rows.push_back(sum);
      for (const std::string& year : years)
        rows.push_back({here, there, tag, s, g, year, {at(mine, year, s, g), at(theirs, year, s, g)}});
    }
}

// First and last year of a side, and whether all its sub-projects cover the same.
void span_of(const std::vector<side_years>& subs, std::string& first, std::string& last, bool& alike) {
  std::optional<std::vector<std::string>> seen;
  for (const side_years& sub : subs) {
    std::vector<std::string> years;
    for (const auto& entry : sub) years.push_back(entry.first);
    if (!years.empty()) {
      // The map yields its keys in order, so front and back are the sub-project's earliest and
      // latest year. An empty first or last means not set yet.
      if (first.empty() || years.front() < first) first = years.front();
      if (last.empty() || years.back() > last) last = years.back();
    }
    // Comparing each list with the one before is enough, since equality carries along the chain.
    // alike is only ever lowered here, so its starting value is the caller's.
    if (seen && *seen != years) alike = false;
    seen = std::move(years);
  }
}

// The comma is written even without a value, so an empty field keeps the later columns in place.
void append_optional(std::string& out, const std::optional<double>& v) {
  out.push_back(',');
  if (v) modelio::append_csv_number(out, *v);
}

}  // namespace

std::optional<double> compared::change_percent() const noexcept {
  const std::optional<double> d = difference();
  // Relies on difference() being empty whenever there is none, as *there is read without a test of
  // its own. A zero base gives no percentage.
  if (!d || !(std::fabs(*there) > 0.0)) return std::nullopt;
  // The base keeps its sign: a difference of 2 against 10 gives 20, against -10 it gives -20.
  return 100.0 * *d / *there;
}

// The pointer leads into rows and holds only as long as that vector is not changed.
// compare_workspaces puts the summed rows first, so the search ends early.
const comparison_row* workspace_comparison::all(stage s, gas g) const noexcept {
  for (const comparison_row& row : rows)
    if (row.all_subprojects() && row.all_years() && row.stage == s && row.which == g) return &row;
  return nullptr;
}

// mine and theirs run parallel to the two subprojects vectors, so one index serves both. The rows
// store these indices, not copies of the sub-projects.
workspace_comparison compare_workspaces(const workspace_stages& here, const workspace_stages& there) {
  workspace_comparison c;
  std::vector<side_years> mine, theirs;
  for (const subproject_stages& sub : here.subprojects) mine.push_back(years_of(sub));
  for (const subproject_stages& sub : there.subprojects) theirs.push_back(years_of(sub));
  span_of(mine, c.here_first, c.here_last, c.here_years_alike);
  span_of(theirs, c.there_first, c.there_last, c.there_years_alike);

  const side_years all_here = all_of(mine);
  const side_years all_there = all_of(theirs);
  add_rows(c.rows, std::nullopt, std::nullopt, std::string(modelio::all_subprojects_tag), &all_here, &all_there);

  const auto find_there = [&](const std::string& tag) -> std::optional<std::size_t> {
    for (std::size_t j = 0; j < there.subprojects.size(); ++j)
      if (there.subprojects[j].tag == tag) return j;
    return std::nullopt;
  };
  for (std::size_t i = 0; i < here.subprojects.size(); ++i) {
    const std::string& tag = here.subprojects[i].tag;
    const std::optional<std::size_t> j = find_there(tag);
    if (!j) c.only_here.push_back(tag);
    add_rows(c.rows, i, j, tag, &mine[i], j ? &theirs[*j] : nullptr);
  }
  // Second pass, for tags that only the other side has; their rows follow all those in this side's
  // order.
  for (std::size_t j = 0; j < there.subprojects.size(); ++j) {
    const std::string& tag = there.subprojects[j].tag;
    const bool matched = std::any_of(here.subprojects.begin(), here.subprojects.end(),
                                     [&](const subproject_stages& sub) { return sub.tag == tag; });
    if (matched) continue;
    c.only_there.push_back(tag);
    add_rows(c.rows, std::nullopt, j, tag, nullptr, &theirs[j]);
  }
  return c;
}

// Must be given the same two workspaces, unchanged, that the comparison was made from, since the
// rows index into them. The fields below have to follow the order of the header.
std::string comparison_csv(const workspace_comparison& c, const workspace_stages& here,
                           const workspace_stages& there, std::string_view unit) {
  std::string out = "subproject,tag,production_file,name,against_subproject,against_production_file,stage,gas,year,all_years";
  for (const std::string_view column : {"value", "against", "difference"}) {
    out.push_back(',');
    modelio::append_csv_field(out, value_column(column, unit));
  }
  out += ",change_percent";
  out += modelio::csv_row_end;
  out.reserve(out.size() + c.rows.size() * 120);
  for (const comparison_row& row : c.rows) {
    const bool all = row.all_subprojects();
    // Tested before row.here because the summed rows have no index either: they get 0 as their
    // number, while a sub-project missing on this side gets an empty field.
    if (all) {
      out += "0,";
    } else if (row.here) {
      out += std::to_string(here.subprojects[*row.here].number) + ",";
    } else {
      out.push_back(',');
    }
    modelio::append_csv_field(out, row.tag);
    out.push_back(',');
    if (row.here) modelio::append_csv_field(out, here.subprojects[*row.here].prodfilename.trimmed());
    out.push_back(',');
    // Its display name here, or there for one only there.
    if (row.here) {
      modelio::append_csv_field(out, here.subprojects[*row.here].name);
    } else if (row.there) {
      modelio::append_csv_field(out, there.subprojects[*row.there].name);
    }
    out.push_back(',');
    if (all) {
      out += "0";
    } else if (row.there) {
      out += std::to_string(there.subprojects[*row.there].number);
    }
    out.push_back(',');
    if (row.there) modelio::append_csv_field(out, there.subprojects[*row.there].prodfilename.trimmed());
    out.push_back(',');
    out += stage_name(row.stage);
    out.push_back(',');
    out += gas_label(row.which);
    out.push_back(',');
    // Empty in the rows over all years; the 1 or 0 after it marks them explicitly.
    modelio::append_csv_field(out, row.year);
    out += row.all_years() ? ",1" : ",0";
    append_optional(out, row.values.here);
    append_optional(out, row.values.there);
    append_optional(out, row.values.difference());
    append_optional(out, row.values.change_percent());
    out += modelio::csv_row_end;
  }
  return out;
}

}  // namespace ghgreport
