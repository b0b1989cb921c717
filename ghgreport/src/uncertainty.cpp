// Reading ghguncertainty's two files back, strictly, against the stage files.

#include "ghgreport/uncertainty.hpp"

#include <charconv>
#include <cmath>
#include <limits>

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

// One row of the uncertainty file: the identifying texts expected, then the
// six values.
std::optional<file_problem> read_spread_row(const csv_record& r, std::string_view subproject,
                                            std::string_view production, std::string_view stage,
                                            std::string_view year, spread& out) {
  if (r.fields.size() != 10)
    return problem_at(r.line, std::to_string(r.fields.size()) + " fields where the header has 10");
  const std::array<std::pair<std::string_view, std::string_view>, 4> expected{{
      {subproject, "sub-project"}, {production, "production file"}, {stage, "stage"}, {year, "year"}}};
  for (std::size_t f = 0; f < expected.size(); ++f) {
    if (r.fields[f] != expected[f].first)
      return problem_at(r.line, std::string(expected[f].second) + " " + quoted(r.fields[f]) + " where the stage files give " +
                                    quoted(expected[f].first));
  }
  std::size_t draws = 0;
  const std::string& d = r.fields[4];
  const auto dr = std::from_chars(d.data(), d.data() + d.size(), draws);
  if (dr.ec != std::errc() || dr.ptr != d.data() + d.size() || draws == 0)
    return problem_at(r.line, "draws " + quoted(d) + " is not a whole number of 1 or more");
  out.draws = draws;
  constexpr std::array<std::string_view, 6> names{"draws", "mean", "p2.5", "p50", "p97.5", "deterministic"};
  std::array<double*, 5> targets{&out.mean, &out.p2_5, &out.p50, &out.p97_5, &out.deterministic};
  for (std::size_t f = 0; f < targets.size(); ++f) {
    const auto v = number_of(r.fields[5 + f]);
    if (!v) return problem_at(r.line, std::string(names[1 + f]) + " " + quoted(r.fields[5 + f]) + " is not a number");
    if (year != "all" && beyond_single_precision(*v))
      return problem_at(r.line, std::string(names[1 + f]) + " " + quoted(r.fields[5 + f]) +
                                    " is beyond the range of a single-precision value");
    *targets[f] = *v;
  }
  if (out.p2_5 > out.p97_5) return problem_at(r.line, "p2.5 is above p97.5");
  return std::nullopt;
}

std::optional<file_problem> header_problem(const csv_text& csv, std::string_view header) {
  if (csv.problem_line != 0) return problem_at(csv.problem_line, csv.problem);
  if (csv.records.empty()) return problem_at(1, "the file is empty");
  const csv_record& first = csv.records.front();
  std::string joined;
  for (std::size_t f = 0; f < first.fields.size(); ++f) {
    if (f > 0) joined.push_back(',');
    joined += first.fields[f];
  }
  if (joined != header) return problem_at(1, "the header is not " + std::string(header));
  return std::nullopt;
}

}  // namespace

spread_reading parse_uncertainty(std::string_view text, const workspace_stages& workspace) {
  spread_reading reading;
  const csv_text csv = parse_csv(text);
  if (auto p = header_problem(csv, uncertainty_csv_header)) {
    reading.problem = std::move(p);
    return reading;
  }
  record_cursor rows(csv.records);
  rows.take();  // the header
  const auto fail = [&](file_problem p) {
    reading.problem = std::move(p);
    return reading;
  };
  const auto next_row = [&](std::string_view subproject, std::string_view production, std::string_view stage,
                            std::string_view year, spread& out) -> std::optional<file_problem> {
    if (rows.done())
      return problem_at(rows.end_line(), "the file ends before the row of sub-project " + std::string(subproject) +
                                             ", " + std::string(stage) + ", " + quoted(year));
    return read_spread_row(rows.take(), subproject, production, stage, year, out);
  };
  for (const subproject_stages& sub : workspace.subprojects) {
    subproject_spread& found = reading.results.subprojects.emplace_back();
    const std::string number = std::to_string(sub.number);
    const std::string_view production = sub.prodfilename.trimmed();
    for (const modelio::stage s : modelio::stages) {
      const bool total = s == modelio::stage::total;
      // The years of the production file, which the total file carries.
      for (const stage_year& year : sub[modelio::stage::total].years) {
        spread cell;
        if (auto p = next_row(number, production, stage_name(s), trimmed(year.year.view()), cell)) return fail(*p);
        if (total) found.total_by_year.push_back(cell);
      }
      spread over_years;
      if (auto p = next_row(number, production, stage_name(s), "all", over_years)) return fail(*p);
      if (total) found.total_over_years = over_years;
    }
  }
  for (const modelio::stage s : modelio::stages) {
    spread all;
    if (auto p = next_row("all", "", stage_name(s), "all", all)) return fail(*p);
    if (s == modelio::stage::total) reading.results.total_of_all = all;
  }
  if (!rows.done()) return fail(problem_at(rows.take().line, "a row after the last one the stage files call for"));
  return reading;
}

std::optional<file_problem> parse_drivers(std::string_view text, const workspace_stages& workspace,
                                          uncertainty_results& results) {
  const csv_text csv = parse_csv(text);
  if (auto p = header_problem(csv, drivers_csv_header)) return p;
  std::vector<std::vector<spread_driver>> by_subproject(workspace.subprojects.size());
  std::vector<spread_driver> of_all;
  for (std::size_t i = 1; i < csv.records.size(); ++i) {
    const csv_record& r = csv.records[i];
    if (r.fields.size() != 5)
      return problem_at(r.line, std::to_string(r.fields.size()) + " fields where the header has 5");
    std::vector<spread_driver>* target = nullptr;
    if (r.fields[0] == "all") {
      if (!r.fields[1].empty()) return problem_at(r.line, "a production file on a row for all sub-projects");
      target = &of_all;
    } else {
      std::size_t k = 0;
      const std::string& n = r.fields[0];
      const auto kr = std::from_chars(n.data(), n.data() + n.size(), k);
      if (kr.ec != std::errc() || kr.ptr != n.data() + n.size() || k == 0 || k > workspace.subprojects.size())
        return problem_at(r.line, "sub-project " + quoted(n) + " is not one of the stage files' " +
                                      std::to_string(workspace.subprojects.size()));
      const std::string_view production = workspace.subprojects[k - 1].prodfilename.trimmed();
      if (r.fields[1] != production)
        return problem_at(r.line, "production file " + quoted(r.fields[1]) + " where the stage files give " +
                                      quoted(production));
      target = &by_subproject[k - 1];
    }
    spread_driver d;
    d.group = r.fields[2];
    if (d.group.empty()) return problem_at(r.line, "no group named");
    const auto rho = number_of(r.fields[3]);
    const auto share = number_of(r.fields[4]);
    if (!rho) return problem_at(r.line, "rank_correlation " + quoted(r.fields[3]) + " is not a number");
    if (!share) return problem_at(r.line, "variance_share " + quoted(r.fields[4]) + " is not a number");
    d.rank_correlation = *rho;
    d.variance_share = *share;
    target->push_back(std::move(d));
  }
  for (std::size_t k = 0; k < by_subproject.size(); ++k) results.subprojects[k].drivers = std::move(by_subproject[k]);
  results.drivers_of_all = std::move(of_all);
  results.has_drivers = true;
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
  out.results = std::move(reading.results);
  return out;
}

}  // namespace ghgreport
