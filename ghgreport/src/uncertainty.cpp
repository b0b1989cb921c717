// Reading ghguncertainty's two files back, strictly, against the stage files.

#include "ghgreport/uncertainty.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>

#include "ghgreport/csv.hpp"
#include "modelio/error.hpp"
#include "modelio/whole_file.hpp"

namespace ghgreport {
namespace {

// Far more than 49 sub-projects of 999 years need; a larger file is not one
// of ghguncertainty's.
constexpr std::size_t largest_file = 256u << 20;

std::string_view trimmed(std::string_view t) noexcept {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

std::string quoted(std::string_view text) {
  std::string q(1, '"');
  q += text;
  q.push_back('"');
  return q;
}

std::optional<double> number_of(std::string_view text) noexcept {
  if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
  if (text == "Infinity") return std::numeric_limits<double>::infinity();
  if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
  double v = 0.0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}

// Walks the records of one file, keeping the line for each problem.
class record_cursor {
 public:
  explicit record_cursor(const std::vector<csv_record>& records) : records_(records) {}
  bool done() const noexcept { return next_ >= records_.size(); }
  const csv_record& take() { return records_[next_++]; }
  // The line after the last record, for "ends early".
  std::size_t end_line() const noexcept { return records_.empty() ? 1 : records_.back().line + 1; }

 private:
  const std::vector<csv_record>& records_;
  std::size_t next_ = 0;
};

file_problem problem_at(std::size_t line, std::string cause) { return {line, std::move(cause)}; }

// The values of one year are of single-precision totals: a finite one from
// 2^128 - 2^103 up would round to an infinite float, so no draw can have
// given it (a sum over years, in double, can go further).
bool beyond_single_precision(double v) noexcept {
  return std::isfinite(v) && std::fabs(v) >= std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
}

// The columns a reader uses, found by their names in the header; columns it
// does not know are passed over, so that a file with more of them still reads.
struct columns {
  std::vector<std::size_t> at;                       // by the reader's list of names
  std::size_t width = 0;                             // the header's fields
  std::vector<std::optional<std::size_t>> optional;  // columns used when the file has them
};

// The uncertainty file's confidence intervals of the range's ends, which
// older files do not have.
constexpr std::array<std::string_view, 4> interval_columns{"p2.5_low", "p2.5_high", "p97.5_low", "p97.5_high"};

void find_optional_columns(const csv_text& csv, std::span<const std::string_view> names, columns& out) {
  const std::vector<std::string>& header = csv.records.front().fields;
  out.optional.clear();
  for (const std::string_view name : names) {
    const auto found = std::find(header.begin(), header.end(), name);
    out.optional.push_back(found == header.end() ? std::nullopt
                                                 : std::optional<std::size_t>(found - header.begin()));
  }
}

std::optional<file_problem> find_columns(const csv_text& csv, std::span<const std::string_view> names,
                                         columns& out) {
  if (csv.problem_line != 0) return problem_at(csv.problem_line, csv.problem);
  if (csv.records.empty()) return problem_at(1, "the file is empty");
  const std::vector<std::string>& header = csv.records.front().fields;
  out.width = header.size();
  out.at.clear();
  for (const std::string_view name : names) {
    const auto found = std::find(header.begin(), header.end(), name);
    if (found == header.end()) return problem_at(1, "the header has no column " + std::string(name));
    out.at.push_back(static_cast<std::size_t>(found - header.begin()));
  }
  return std::nullopt;
}

std::optional<file_problem> width_problem(const csv_record& r, const columns& c) {
  if (r.fields.size() == c.width) return std::nullopt;
  return problem_at(r.line, std::to_string(r.fields.size()) + " fields where the header has " +
                                std::to_string(c.width));
}

std::string_view truth(bool b) noexcept { return b ? "true" : "false"; }

// The uncertainty file's columns, in this order.
constexpr std::array<std::string_view, 12> spread_columns{
    "subproject", "production_file", "all_subprojects", "stage", "year", "all_years",
    "draws", "mean", "p2.5", "p50", "p97.5", "deterministic"};
constexpr std::size_t first_value = 7;  // mean

// Which row the stage files call for next. A year's row names its year; the
// rows of all years and of all sub-projects leave their texts empty and are
// marked true.
struct row_identity {
  std::string subproject;
  std::string_view production;
  bool all_subprojects = false;
  std::string_view stage;
  std::string_view year;
  bool all_years = false;

  std::string described() const {
    std::string d = all_subprojects ? std::string("all sub-projects") : "sub-project " + subproject;
    d += ", " + std::string(stage);
    if (!all_subprojects) d += all_years ? ", all years" : ", " + quoted(year);
    return d;
  }
};

std::optional<file_problem> read_spread_row(const csv_record& r, const columns& c, const row_identity& id,
                                            spread& out) {
  if (auto p = width_problem(r, c)) return p;
  const auto field = [&](std::size_t column) -> const std::string& { return r.fields[c.at[column]]; };
  const std::array<std::pair<std::string_view, std::string_view>, 6> expected{{
      {id.subproject, "sub-project"},
      {id.production, "production file"},
      {truth(id.all_subprojects), "all_subprojects"},
      {id.stage, "stage"},
      {id.year, "year"},
      {truth(id.all_years), "all_years"},
  }};
  for (std::size_t f = 0; f < expected.size(); ++f) {
    if (field(f) != expected[f].first)
      return problem_at(r.line, std::string(expected[f].second) + " " + quoted(field(f)) +
                                    " where the stage files give " + quoted(expected[f].first));
  }
  std::size_t draws = 0;
  const std::string& d = field(6);
  const auto dr = std::from_chars(d.data(), d.data() + d.size(), draws);
  if (dr.ec != std::errc() || dr.ptr != d.data() + d.size() || draws == 0)
    return problem_at(r.line, "draws " + quoted(d) + " is not a whole number of 1 or more");
  out.draws = draws;
  std::array<double*, 5> targets{&out.mean, &out.p2_5, &out.p50, &out.p97_5, &out.deterministic};
  for (std::size_t f = 0; f < targets.size(); ++f) {
    const std::string& text = field(first_value + f);
    const auto v = number_of(text);
    if (!v) return problem_at(r.line, std::string(spread_columns[first_value + f]) + " " + quoted(text) + " is not a number");
    if (!id.all_years && beyond_single_precision(*v))
      return problem_at(r.line, std::string(spread_columns[first_value + f]) + " " + quoted(text) +
                                    " is beyond the range of a single-precision value");
    *targets[f] = *v;
  }
  if (out.p2_5 > out.p97_5) return problem_at(r.line, "p2.5 is above p97.5");
  std::array<double*, 4> bounds{&out.p2_5_low, &out.p2_5_high, &out.p97_5_low, &out.p97_5_high};
  for (std::size_t b = 0; b < bounds.size(); ++b) {
    if (!c.optional[b]) continue;
    const std::string& text = r.fields[*c.optional[b]];
    const auto v = number_of(text);
    if (!v) return problem_at(r.line, std::string(interval_columns[b]) + " " + quoted(text) + " is not a number");
    *bounds[b] = *v;
  }
  return std::nullopt;
}

}  // namespace

spread_reading parse_uncertainty(std::string_view text, const workspace_stages& workspace) {
  spread_reading reading;
  const csv_text csv = parse_csv(text);
  columns cols;
  if (auto p = find_columns(csv, spread_columns, cols)) {
    reading.problem = std::move(p);
    return reading;
  }
  find_optional_columns(csv, interval_columns, cols);
  record_cursor rows(csv.records);
  rows.take();  // the header
  const auto fail = [&](file_problem p) {
    reading.problem = std::move(p);
    return reading;
  };
  const auto next_row = [&](const row_identity& id, spread& out) -> std::optional<file_problem> {
    if (rows.done()) return problem_at(rows.end_line(), "the file ends before the row of " + id.described());
    return read_spread_row(rows.take(), cols, id, out);
  };
  for (const subproject_stages& sub : workspace.subprojects) {
    subproject_spread& found = reading.results.subprojects.emplace_back();
    row_identity id;
    id.subproject = std::to_string(sub.number);
    id.production = sub.prodfilename.trimmed();
    for (std::size_t stage_index = 0; stage_index < modelio::stages.size(); ++stage_index) {
      const modelio::stage s = modelio::stages[stage_index];
      const bool total = s == modelio::stage::total;
      id.stage = stage_name(s);
      id.all_years = false;
      // The years of the production file, which the total file carries.
      for (const stage_year& year : sub[modelio::stage::total].years) {
        spread cell;
        id.year = trimmed(year.year.view());
        if (auto p = next_row(id, cell)) return fail(*p);
        if (total) found.total_by_year.push_back(cell);
      }
      spread over_years;
      id.year = "";
      id.all_years = true;
      if (auto p = next_row(id, over_years)) return fail(*p);
      if (total) found.total_over_years = over_years;
      found.over_years_by_stage[stage_index] = over_years;
    }
  }
  for (std::size_t stage_index = 0; stage_index < modelio::stages.size(); ++stage_index) {
    const modelio::stage s = modelio::stages[stage_index];
    spread all;
    row_identity id;
    id.all_subprojects = true;
    id.all_years = true;
    id.stage = stage_name(s);
    if (auto p = next_row(id, all)) return fail(*p);
    if (s == modelio::stage::total) reading.results.total_of_all = all;
    reading.results.of_all_by_stage[stage_index] = all;
  }
  if (!rows.done()) return fail(problem_at(rows.take().line, "a row after the last one the stage files call for"));
  return reading;
}

namespace {

// The sub-project a row names by number `n` (1-based), with its production
// file as the stage files give it: its number in `k`, or why not.
std::optional<file_problem> named_subproject(std::size_t line, const std::string& n, const std::string& production_file,
                                             const workspace_stages& workspace, std::size_t& k) {
  const auto kr = std::from_chars(n.data(), n.data() + n.size(), k);
  if (kr.ec != std::errc() || kr.ptr != n.data() + n.size() || k == 0 || k > workspace.subprojects.size())
    return problem_at(line, "sub-project " + quoted(n) + " is not one of the stage files' " +
                                std::to_string(workspace.subprojects.size()));
  const std::string_view production = workspace.subprojects[k - 1].prodfilename.trimmed();
  if (production_file != production)
    return problem_at(line, "production file " + quoted(production_file) + " where the stage files give " +
                                quoted(production));
  return std::nullopt;
}

}  // namespace

std::optional<file_problem> parse_drivers(std::string_view text, const workspace_stages& workspace,
                                          uncertainty_results& results) {
  constexpr std::array<std::string_view, 7> names{"subproject", "production_file", "all_subprojects", "stage",
                                                  "group", "rank_correlation", "variance_share"};
  const csv_text csv = parse_csv(text);
  columns cols;
  if (auto p = find_columns(csv, names, cols)) return p;
  std::vector<std::vector<spread_driver>> by_subproject(workspace.subprojects.size());
  std::vector<spread_driver> of_all;
  for (std::size_t i = 1; i < csv.records.size(); ++i) {
    const csv_record& r = csv.records[i];
    if (auto p = width_problem(r, cols)) return p;
    const auto field = [&](std::size_t column) -> const std::string& { return r.fields[cols.at[column]]; };
    const std::string& all = field(2);
    if (all != "true" && all != "false") return problem_at(r.line, "all_subprojects " + quoted(all) + " is not true or false");
    std::vector<spread_driver>* target = nullptr;
    if (all == "true") {
      if (!field(0).empty()) return problem_at(r.line, "a sub-project on a row for all sub-projects");
      if (!field(1).empty()) return problem_at(r.line, "a production file on a row for all sub-projects");
      target = &of_all;
    } else {
      std::size_t k = 0;
      if (auto p = named_subproject(r.line, field(0), field(1), workspace, k)) return p;
      target = &by_subproject[k - 1];
    }
    const std::string& stage = field(3);
    const bool known_stage = std::any_of(modelio::stages.begin(), modelio::stages.end(),
                                         [&](modelio::stage s) { return stage == stage_name(s); });
    if (!known_stage)
      return problem_at(r.line, "stage " + quoted(stage) + " is not total, upstream, midstream or downstream");
    spread_driver d;
    d.group = field(4);
    if (d.group.empty()) return problem_at(r.line, "no group named");
    const auto rho = number_of(field(5));
    const auto share = number_of(field(6));
    if (!rho) return problem_at(r.line, "rank_correlation " + quoted(field(5)) + " is not a number");
    if (!share) return problem_at(r.line, "variance_share " + quoted(field(6)) + " is not a number");
    d.rank_correlation = *rho;
    d.variance_share = *share;
    // The page lists what drives the total.
    if (stage == stage_name(modelio::stage::total)) target->push_back(std::move(d));
  }
  for (std::size_t k = 0; k < by_subproject.size(); ++k) results.subprojects[k].drivers = std::move(by_subproject[k]);
  results.drivers_of_all = std::move(of_all);
  results.has_drivers = true;
  return std::nullopt;
}

std::optional<file_problem> parse_trend(std::string_view text, const workspace_stages& workspace,
                                        uncertainty_results& results) {
  constexpr std::array<std::string_view, 11> names{
      "subproject", "production_file", "all_subprojects", "base_year", "year", "change_deterministic",
      "change_p2.5", "change_p97.5", "percent_deterministic", "percent_p2.5", "percent_p97.5"};
  const csv_text csv = parse_csv(text);
  columns cols;
  if (auto p = find_columns(csv, names, cols)) return p;
  std::vector<std::vector<spread_trend>> by_subproject(workspace.subprojects.size());
  std::vector<spread_trend> of_all;
  for (std::size_t i = 1; i < csv.records.size(); ++i) {
    const csv_record& r = csv.records[i];
    if (auto p = width_problem(r, cols)) return p;
    const auto field = [&](std::size_t column) -> const std::string& { return r.fields[cols.at[column]]; };
    std::vector<spread_trend>* target = &of_all;
    const std::string& all = field(2);
    if (all == "false") {
      std::size_t k = 0;
      if (auto p = named_subproject(r.line, field(0), field(1), workspace, k)) return p;
      target = &by_subproject[k - 1];
    } else if (all != "true" || !field(0).empty() || !field(1).empty()) {
      return problem_at(r.line, "all_subprojects " + quoted(all) + " with sub-project " + quoted(field(0)));
    }
    spread_trend t;
    t.base_year = field(3);
    t.year = field(4);
    std::array<double*, 6> values{&t.change_deterministic, &t.change_p2_5, &t.change_p97_5,
                                  &t.percent_deterministic, &t.percent_p2_5, &t.percent_p97_5};
    for (std::size_t v = 0; v < values.size(); ++v) {
      const auto number = number_of(field(5 + v));
      if (!number) return problem_at(r.line, std::string(names[5 + v]) + " " + quoted(field(5 + v)) + " is not a number");
      *values[v] = *number;
    }
    target->push_back(std::move(t));
  }
  for (std::size_t k = 0; k < by_subproject.size(); ++k) results.subprojects[k].trend = std::move(by_subproject[k]);
  results.trend_of_all = std::move(of_all);
  results.has_trend = true;
  return std::nullopt;
}

uncertainty_files read_uncertainty_files(const workspace_stages& workspace,
                                         const std::optional<file_time>& stage_files) {
  uncertainty_files out;
  const auto is_current = [&](std::string_view path) {
    const auto t = modified_at(path);
    return t && (!stage_files || *t >= *stage_files);
  };
  if (!is_current(uncertainty_csv_path)) return out;
  const auto warn = [&](std::string_view path, std::size_t line, const std::string& cause, std::string_view effect) {
    std::string w(path);
    if (line > 0) w += ": line " + std::to_string(line);
    w += ": " + cause + "; " + std::string(effect);
    out.warnings.push_back(std::move(w));
  };
  const modelio::whole_file file = modelio::read_whole_file(uncertainty_csv_path, largest_file);
  if (!file.present) return out;
  if (!file.problem.empty()) {
    warn(uncertainty_csv_path, 0, file.problem, "no uncertainty band is drawn");
    return out;
  }
  spread_reading reading = parse_uncertainty(file.text, workspace);
  if (reading.problem) {
    warn(uncertainty_csv_path, reading.problem->line, reading.problem->cause, "no uncertainty band is drawn");
    return out;
  }
  if (is_current(drivers_csv_path)) {
    const modelio::whole_file drivers = modelio::read_whole_file(drivers_csv_path, largest_file);
    if (drivers.present && !drivers.problem.empty()) {
      warn(drivers_csv_path, 0, drivers.problem, "no drivers are listed");
    } else if (drivers.present) {
      uncertainty_results with_drivers = reading.results;
      if (const auto p = parse_drivers(drivers.text, workspace, with_drivers)) {
        warn(drivers_csv_path, p->line, p->cause, "no drivers are listed");
      } else {
        reading.results = std::move(with_drivers);
      }
    }
  }
  if (is_current(trend_csv_path)) {
    const modelio::whole_file trend = modelio::read_whole_file(trend_csv_path, largest_file);
    if (trend.present && !trend.problem.empty()) {
      warn(trend_csv_path, 0, trend.problem, "no trend is shown");
    } else if (trend.present) {
      uncertainty_results with_trend = reading.results;
      if (const auto p = parse_trend(trend.text, workspace, with_trend)) {
        warn(trend_csv_path, p->line, p->cause, "no trend is shown");
      } else {
        reading.results = std::move(with_trend);
      }
    }
  }
  out.results = std::move(reading.results);
  return out;
}

}  // namespace ghgreport
