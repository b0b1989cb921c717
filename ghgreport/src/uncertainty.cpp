// Reading ghguncertainty's two files back, strictly, against the stage files.

#include "ghgreport/uncertainty.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "ghgreport/csv.hpp"
#include "modelio/error.hpp"
#include "modelio/run_manifest.hpp"
#include "modelio/sha256.hpp"
#include "modelio/subproject_tag.hpp"
#include "modelio/whole_file.hpp"

namespace ghgreport {
namespace {

// Far more than 49 sub-projects of 999 years need; a larger file is not one
// of ghguncertainty's.
constexpr std::size_t largest_file = 256u << 20;

// Strips spaces only, no tabs or line ends. The result is a view into the caller's characters and
// must not outlive them.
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

// The three words are matched in exactly this spelling. For the rest the whole text must be
// consumed, so "12x", " 12" and "+12" give none, and so does a number outside double's range such
// as "1e999".
std::optional<double> number_of(std::string_view text) noexcept {
  if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
  if (text == "Infinity") return std::numeric_limits<double>::infinity();
  if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
  double v = 0.0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}

// The sub-projects' tags, from the stage files' production files.
std::vector<std::string> tags_of(const workspace_stages& workspace) {
  // The result runs parallel to workspace.subprojects: tags[i] belongs to the sub-project at i,
  // which the parsers rely on when they index it.
  std::vector<std::string_view> files;
  for (const subproject_stages& sub : workspace.subprojects) files.push_back(sub.prodfilename.trimmed());
  return modelio::subproject_tags(files);
}

// Walks the records of one file, keeping the line for each problem.
class record_cursor {
 public:
  // Only a reference is kept, so the vector must outlive the cursor and stay unchanged while it is
  // walked.
  explicit record_cursor(const std::vector<csv_record>& records) : records_(records) {}
  bool done() const noexcept { return next_ >= records_.size(); }
  // Does not check for the end; a caller asks done() first.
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
  // The bound lies half way between the largest float, 2^128 - 2^104, and 2^128. A tie there
  // rounds up to infinity, hence >= and not >. Infinite and NaN values are not finite and so are
  // let through: a draw may have given them.
  return std::isfinite(v) && std::fabs(v) >= std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
}

// The columns a reader uses, found by their names in the header; columns it
// does not know are passed over, so that a file with more of them still reads.
struct columns {
  // Entry i is the header position of the reader's name i. With the names "subproject", "stage"
  // and the header "stage,subproject" it holds 1, 0, so a reader may number its columns in its own
  // order whatever the file's.
  std::vector<std::size_t> at;                       // by the reader's list of names
  // width_problem() holds each record to this count, which is what makes indexing its fields by
  // the positions kept here valid.
  std::size_t width = 0;                             // the header's fields
  // Parallel to the names given to find_optional_columns(), with an empty entry for a column the
  // header lacks, so positions in the two lists still match.
  std::vector<std::optional<std::size_t>> optional;  // columns used when the file has them
  // The sub-projects' tags, which files of earlier versions do not have
  // (and they leave the number of the rows of all sub-projects empty).
  std::optional<std::size_t> tag;
};

// The number of the rows of all sub-projects, in the file's layout.
std::string_view all_number(const columns& c) noexcept { return c.tag ? "0" : ""; }

// The line's problem when its tag is not `want`; none in a file without tags.
std::optional<file_problem> tag_problem(const csv_record& r, const columns& c, std::string_view want) {
  // Indexes the record by the header's position, so width_problem() must have passed the record
  // first.
  if (!c.tag || r.fields[*c.tag] == want) return std::nullopt;
  return problem_at(r.line, "tag " + quoted(r.fields[*c.tag]) + " where the stage files give " + quoted(want));
}

// The uncertainty file's confidence intervals of the range's ends, which
// older files do not have.
constexpr std::array<std::string_view, 4> interval_columns{"p2.5_low", "p2.5_high", "p97.5_low", "p97.5_high"};

// Takes the header as present, so find_columns() must have succeeded before. A missing name is no
// problem here and only leaves its entry empty.
void find_optional_columns(const csv_text& csv, std::span<const std::string_view> names, columns& out) {
  const std::vector<std::string>& header = csv.records.front().fields;
  out.optional.clear();
  for (const std::string_view name : names) {
    const auto found = std::find(header.begin(), header.end(), name);
    out.optional.push_back(found == header.end() ? std::nullopt
                                                 : std::optional<std::size_t>(found - header.begin()));
  }
}

// Reports a fault the CSV reader found before looking at the header, since the records may then be
// incomplete. The first required name that is missing ends the search with `out` half filled, so
// `out` counts only when no problem comes back.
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
  // Looked for whichever names the reader asks, because its presence decides two things: whether
  // tags are checked, and whether rows of all sub-projects carry "0" or an empty number.
  const auto tag = std::find(header.begin(), header.end(), "tag");
  out.tag = tag == header.end() ? std::nullopt : std::optional<std::size_t>(tag - header.begin());
  return std::nullopt;
}

// Must come before any field of the record is indexed: a short record would otherwise be read past
// its end, and a long one could have its values shifted under the wrong names.
std::optional<file_problem> width_problem(const csv_record& r, const columns& c) {
  if (r.fields.size() == c.width) return std::nullopt;
  return problem_at(r.line, std::to_string(r.fields.size()) + " fields where the header has " +
                                std::to_string(c.width));
}

std::string_view truth(bool b) noexcept { return b ? "true" : "false"; }

// The file's CO2e rows, the header first: the rows of the total's gases
// (column gas, which files of earlier versions do not have) are passed over,
// as the page shows CO2e.
csv_text co2e_rows(csv_text csv) {
  // A broken or empty file goes through untouched, so that find_columns() reports it with its
  // line.
  if (csv.problem_line != 0 || csv.records.empty()) return csv;
  const std::vector<std::string>& header = csv.records.front().fields;
  const auto gas = std::find(header.begin(), header.end(), "gas");
  if (gas == header.end()) return csv;
  // Position and width are taken before the loop because `header` refers to record 0, which the
  // loop moves away in its first step.
  const auto at = static_cast<std::size_t>(gas - header.begin());
  const std::size_t width = header.size();
  std::vector<csv_record> kept;
  kept.reserve(csv.records.size());
  for (std::size_t i = 0; i < csv.records.size(); ++i) {
    // Records are moved whole and keep their own line numbers, so a problem reported later still
    // names the line in the file and not the place among the rows kept.
    csv_record& r = csv.records[i];
    // A row of the wrong width is kept, for the reader to name.
    if (i == 0 || r.fields.size() != width || r.fields[at] == "co2e") kept.push_back(std::move(r));
  }
  csv.records = std::move(kept);
  return csv;
}

// The uncertainty file's columns, in this order.
constexpr std::array<std::string_view, 12> spread_columns{
    "subproject", "production_file", "all_subprojects", "stage", "year", "all_years",
    "draws", "mean", "p2.5", "p50", "p97.5", "deterministic"};
// Columns 0 to 5 identify the row, 6 is the draws, and 7 to 11 are the five numbers
// read_spread_row() stores. Reordering spread_columns means changing this and the lists there.
constexpr std::size_t first_value = 7;  // mean

// Which row the stage files call for next. A year's row names its year; the
// rows of all years and of all sub-projects leave their texts empty and are
// marked true.
struct row_identity {
  std::string subproject;
  // The views point into the workspace, the tag list or fixed words, all of which must outlive the
  // identity. The number above is owned because it is built on the spot by to_string.
  std::string_view tag;
  std::string_view production;
  bool all_subprojects = false;
  std::string_view stage;
  std::string_view year;
  bool all_years = false;

  // Gives for instance "sub-project 2, total, all years", or the year in quotes in its place. Rows
  // of all sub-projects exist only for all years, so nothing follows their stage.
  std::string described() const {
    std::string d = all_subprojects ? std::string("all sub-projects") : "sub-project " + subproject;
    d += ", " + std::string(stage);
    if (!all_subprojects) d += all_years ? ", all years" : ", " + quoted(year);
    return d;
  }
};

// Checks from the outside in: width, tag, identity, then numbers, so a shifted or missing row is
// named as the wrong row and not as a bad value. `out` is filled step by step and is only partly
// set when a problem is returned.
std::optional<file_problem> read_spread_row(const csv_record& r, const columns& c, const row_identity& id,
                                            spread& out) {
  if (auto p = width_problem(r, c)) return p;
  if (auto p = tag_problem(r, c, id.tag)) return p;
  const auto field = [&](std::size_t column) -> const std::string& { return r.fields[c.at[column]]; };
  // The order must be that of the first six spread_columns, as entry f is compared with column f.
  // The comparison is of exact text: the number "02" does not match sub-project 2.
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
  // Reading into an unsigned integer to the very end refuses "-5", "2.5" and an empty field; zero
  // parses and is refused separately.
  const auto dr = std::from_chars(d.data(), d.data() + d.size(), draws);
  if (dr.ec != std::errc() || dr.ptr != d.data() + d.size() || draws == 0)
    return problem_at(r.line, "draws " + quoted(d) + " is not a whole number of 1 or more");
  out.draws = draws;
  std::array<double*, 5> targets{&out.mean, &out.p2_5, &out.p50, &out.p97_5, &out.deterministic};
  for (std::size_t f = 0; f < targets.size(); ++f) {
    const std::string& text = field(first_value + f);
    const auto v = number_of(text);
    if (!v) return problem_at(r.line, std::string(spread_columns[first_value + f]) + " " + quoted(text) + " is not a number");
    // A row of all years is exempt, because its values are sums made in double and may exceed the
    // float range.
    if (!id.all_years && beyond_single_precision(*v))
      return problem_at(r.line, std::string(spread_columns[first_value + f]) + " " + quoted(text) +
                                    " is beyond the range of a single-precision value");
    *targets[f] = *v;
  }
  // A comparison with NaN is false, so a range with a NaN end passes and is kept as it is.
  if (out.p2_5 > out.p97_5) return problem_at(r.line, "p2.5 is above p97.5");
  // Entry b goes with interval_columns[b] and optional[b], so the three must keep one order. Where
  // the file has no such column the bound keeps the value the spread was created with.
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

// The stage files, not the rows, drive the reading: each sub-project has for each stage one row
// per year and one of all years, then come four rows of all sub-projects. Two sub-projects of 3
// years call for 2 * 4 * (3 + 1) + 4 = 36 rows in exactly that order, so a row missing, doubled or
// moved shows at the first place that disagrees.
spread_reading parse_uncertainty(std::string_view text, const workspace_stages& workspace) {
  spread_reading reading;
  const csv_text csv = co2e_rows(parse_csv(text));
  columns cols;
  if (auto p = find_columns(csv, spread_columns, cols)) {
    reading.problem = std::move(p);
    return reading;
  }
  find_optional_columns(csv, interval_columns, cols);
  record_cursor rows(csv.records);
  // There is a header to take, as find_columns() has refused an empty file.
  rows.take();  // the header
  // The results read so far stay in the reading beside the problem, so a caller must look at the
  // problem first and use the results only without one.
  const auto fail = [&](file_problem p) {
    reading.problem = std::move(p);
    return reading;
  };
  // A file that stops early is reported one line after its last record, with the row that was due;
  // take() is reached only when a record is left.
  const auto next_row = [&](const row_identity& id, spread& out) -> std::optional<file_problem> {
    if (rows.done()) return problem_at(rows.end_line(), "the file ends before the row of " + id.described());
    return read_spread_row(rows.take(), cols, id, out);
  };
  // The slots are 0 for this file, 1 for the drivers and 2 for the trend, the order in which
  // read_uncertainty_files() lists the files for its layout warning.
  reading.results.without_tag[0] = !cols.tag;
  const std::vector<std::string> tags = tags_of(workspace);
  for (const subproject_stages& sub : workspace.subprojects) {
    subproject_spread& found = reading.results.subprojects.emplace_back();
    row_identity id;
    id.subproject = std::to_string(sub.number);
    // The entry for this sub-project has just been added, so size() - 1 is its own index.
    id.tag = tags[reading.results.subprojects.size() - 1];
    id.production = sub.prodfilename.trimmed();
    for (std::size_t stage_index = 0; stage_index < modelio::stages.size(); ++stage_index) {
      const modelio::stage s = modelio::stages[stage_index];
      const bool total = s == modelio::stage::total;
      id.stage = stage_name(s);
      // The identity is reused from stage to stage, and the previous stage ended with its row of
      // all years, so the mark has to be taken back here.
      id.all_years = false;
      // The years of the production file, which the total file carries.
      for (const stage_year& year : sub[modelio::stage::total].years) {
        spread cell;
        id.year = trimmed(year.year.view());
        // Rows of the other stages are checked as strictly as the total's, although only the
        // total's yearly values are kept.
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
  // The production file and the year stay empty in the identity, so the rows must have them empty
  // too. One row per stage is due, after the last sub-project.
  for (std::size_t stage_index = 0; stage_index < modelio::stages.size(); ++stage_index) {
    const modelio::stage s = modelio::stages[stage_index];
    spread all;
    row_identity id;
    id.subproject = all_number(cols);
    id.tag = modelio::all_subprojects_tag;
    id.all_subprojects = true;
    id.all_years = true;
    id.stage = stage_name(s);
    if (auto p = next_row(id, all)) return fail(*p);
    if (s == modelio::stage::total) reading.results.total_of_all = all;
    reading.results.of_all_by_stage[stage_index] = all;
  }
  // A surplus row is a fault too: it suggests results for more years or sub-projects than the
  // stage files now hold.
  if (!rows.done()) return fail(problem_at(rows.take().line, "a row after the last one the stage files call for"));
  return reading;
}

namespace {

// The sub-project a row names by number `n` (1-based), with its production
// file as the stage files give it: its number in `k`, or why not.
std::optional<file_problem> named_subproject(std::size_t line, const std::string& n, const std::string& production_file,
                                             const workspace_stages& workspace, std::size_t& k) {
  // Zero is refused along with numbers above the count, as k - 1 indexes the list below. k stays
  // 1-based on return and has meaning only when no problem is returned.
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

namespace {

// "sub-project 2" or "all sub-projects"
std::string owner_words(std::size_t k, std::size_t n) {
  // With n = 3, owner 1 reads "sub-project 2" and owner 3 "all sub-projects": owners count from 0,
  // and the words from 1.
  return k == n ? std::string("all sub-projects") : "sub-project " + std::to_string(k + 1);
}

// A row's owner: the 0-based sub-project, or the sub-project count for the
// rows of all; with the line's problem when it names neither rightly.
std::optional<file_problem> owner_of(const csv_record& r, const columns& c, const std::string& number,
                                     const std::string& production, const std::string& all,
                                     const workspace_stages& workspace, const std::vector<std::string>& tags,
                                     std::size_t& owner) {
  // A row of all sub-projects must carry the fixed number and tag and no production file, so a row
  // that mixes both kinds is refused and not credited to either.
  if (all == "true") {
    if (number != all_number(c)) return problem_at(r.line, "a sub-project on a row for all sub-projects");
    if (auto p = tag_problem(r, c, modelio::all_subprojects_tag)) return p;
    if (!production.empty()) return problem_at(r.line, "a production file on a row for all sub-projects");
    owner = workspace.subprojects.size();
    return std::nullopt;
  }
  if (all != "false") return problem_at(r.line, "all_subprojects " + quoted(all) + " is not true or false");
  std::size_t k = 0;
  if (auto p = named_subproject(r.line, number, production, workspace, k)) return p;
  if (auto p = tag_problem(r, c, tags[k - 1])) return p;
  // From here on owners count from 0, which leaves the count itself free to stand for all
  // sub-projects.
  owner = k - 1;
  return std::nullopt;
}

// Taken from the total's stage file as trimmed text, so years are compared character by character
// and never as numbers.
std::vector<std::string> years_of(const subproject_stages& sub) {
  std::vector<std::string> years;
  for (const stage_year& y : sub[modelio::stage::total].years) years.emplace_back(trimmed(y.year.view()));
  return years;
}

}  // namespace

// Needs results.subprojects already filled by parse_uncertainty() for the same workspace, as the
// drivers are put in by index at the end. Until every row has passed they gather in local lists,
// so a refused file leaves no drivers in `results`.
std::optional<file_problem> parse_drivers(std::string_view text, const workspace_stages& workspace,
                                          uncertainty_results& results) {
  constexpr std::array<std::string_view, 7> names{"subproject", "production_file", "all_subprojects", "stage",
                                                  "group", "rank_correlation", "variance_share"};
  const csv_text csv = co2e_rows(parse_csv(text));
  columns cols;
  if (auto p = find_columns(csv, names, cols)) return p;
  results.without_tag[1] = !cols.tag;
  const std::vector<std::string> tags = tags_of(workspace);
  const std::size_t n = workspace.subprojects.size();
  std::vector<std::vector<spread_driver>> by_subproject(n);
  std::vector<spread_driver> of_all;
  // The rows come in blocks, one per sub-project and then all of them, and
  // stage in order, each block one row per group, largest share first.
  std::size_t block = 0;          // owner * 4 + stage of the rows being read
  // Also tells whether the row being read is the first of its block, which decides if there is a
  // row before it to compare shares with.
  std::size_t in_block = 0;       // rows read of it
  // Stays 0 until the first block is complete, since only then is the number of groups known.
  std::size_t groups = 0;         // rows of the first block: every block has as many
  std::vector<std::string> seen;  // the groups of the block so far
  double last_share = 0.0;
  // The block of all sub-projects comes last: with n = 2 there are 12 blocks, 0 to 7 for the two
  // sub-projects and 8 to 11 for all.
  const std::size_t blocks = (n + 1) * modelio::stages.size();
  // Undoes the block numbering for messages: with n = 2, block 5 is 5 / 4 = 1 and 5 % 4 = 1, so
  // sub-project 2 and the second stage.
  const auto block_words = [&](std::size_t b) {
    return owner_words(b / modelio::stages.size(), n) + ", " +
           std::string(stage_name(modelio::stages[b % modelio::stages.size()]));
  };
  std::size_t last_line = 1;
  for (std::size_t i = 1; i < csv.records.size(); ++i) {
    const csv_record& r = csv.records[i];
    last_line = r.line;
    if (auto p = width_problem(r, cols)) return p;
    const auto field = [&](std::size_t column) -> const std::string& { return r.fields[cols.at[column]]; };
    std::size_t owner = 0;
    if (auto p = owner_of(r, cols, field(0), field(1), field(2), workspace, tags, owner)) return p;
    const std::string& stage = field(3);
    const auto known = std::find_if(modelio::stages.begin(), modelio::stages.end(),
                                    [&](modelio::stage s) { return stage == stage_name(s); });
    if (known == modelio::stages.end())
      return problem_at(r.line, "stage " + quoted(stage) + " is not total, upstream, midstream or downstream");
    // Owner 1 with the third stage gives 1 * 4 + 2 = 6. A correct file shows these numbers rising
    // by one from 0, which turns the order of the rows into a plain comparison with `block`.
    const std::size_t row_block = owner * modelio::stages.size() + static_cast<std::size_t>(known - modelio::stages.begin());
    const bool first_row = i == 1;
    if (!first_row && row_block != block) {
      // The next block begins: the last one must be whole.
      if (block == 0 && groups == 0) groups = in_block;
      // The first block has just set the number and so passes. If it had 5 rows and the second
      // only 4, the fault is reported at the first row of the third block.
      if (in_block != groups)
        return problem_at(r.line, "a row of " + block_words(row_block) + " after " + std::to_string(in_block) +
                                      " rows of " + block_words(block) + " where each block has " +
                                      std::to_string(groups) + ": rows are missing");
      // Neither a skipped block nor a return to an earlier one is accepted, so each block is
      // visited once.
      if (row_block != block + 1)
        return problem_at(r.line, "a row of " + block_words(row_block) + " where the rows of " +
                                      block_words(block + 1) + " come next: the rows are out of order");
      block = row_block;
      in_block = 0;
      // Groups repeat from block to block, so the list starts afresh. last_share needs no reset,
      // as it is only consulted once in_block is above 0.
      seen.clear();
    } else if (first_row && row_block != 0) {
      return problem_at(r.line, "a row of " + block_words(row_block) + " where the rows of " + block_words(0) +
                                    " come first: the rows are out of order");
    }
    spread_driver d;
    d.group = field(4);
    if (d.group.empty()) return problem_at(r.line, "no group named");
    if (std::find(seen.begin(), seen.end(), d.group) != seen.end())
      return problem_at(r.line, "group " + quoted(d.group) + " a second time for " + block_words(block));
    const auto rho = number_of(field(5));
    const auto share = number_of(field(6));
    if (!rho) return problem_at(r.line, "rank_correlation " + quoted(field(5)) + " is not a number");
    if (!share) return problem_at(r.line, "variance_share " + quoted(field(6)) + " is not a number");
    // Equal shares may follow each other. A NaN share compares false on either side and does not
    // count as out of order.
    if (in_block > 0 && *share > last_share)
      return problem_at(r.line, "variance_share " + quoted(field(6)) + " above the row before's for " +
                                    block_words(block) + ": the rows are out of order (largest first)");
    // The first block is exempt because `groups` is not known while it is being read; for a later
    // block this stops at the first row too many.
    if (block > 0 && in_block == groups)
      return problem_at(r.line, "more rows for " + block_words(block) + " than the " + std::to_string(groups) +
                                    " of each block");
    seen.push_back(d.group);
    last_share = *share;
    ++in_block;
    d.rank_correlation = *rho;
    d.variance_share = *share;
    // The page lists what drives the total.
    if (*known == modelio::stage::total) (owner == n ? of_all : by_subproject[owner]).push_back(std::move(d));
  }
  // A file with a header and no rows is accepted and gives empty lists. Once there is a row, every
  // block must be there and the last one full.
  if (csv.records.size() > 1) {
    // Needed when the file stops within or right after its first block: no change of block has set
    // the number yet, and the message should then name block 1 as the one missing.
    if (block == 0 && groups == 0) groups = in_block;
    if (block + 1 != blocks || in_block != groups)
      return problem_at(last_line + 1, "the file ends before the rows of " +
                                           block_words(in_block != groups ? block : block + 1) + ": rows are missing");
  }
  // Reached only when all rows have passed. A driver's order within its list is the file's,
  // largest share first.
  for (std::size_t k = 0; k < by_subproject.size(); ++k) results.subprojects[k].drivers = std::move(by_subproject[k]);
  results.drivers_of_all = std::move(of_all);
  results.has_drivers = true;
  return std::nullopt;
}

namespace {

// The trend file's gases, in the order of their blocks: CO2e first, the one
// the page shows.
constexpr std::array<std::string_view, 4> trend_gases{"co2e", "co2", "ch4", "n2o"};

}  // namespace

// Works in two passes: the first infers the base year from the rows, from which the full list of
// rows due is built; the second holds each row against that list by position. As with the drivers,
// results.subprojects must be filled first, and the trends are stored only at the end.
std::optional<file_problem> parse_trend(std::string_view text, const workspace_stages& workspace,
                                        uncertainty_results& results) {
  constexpr std::array<std::string_view, 11> names{
      "subproject", "production_file", "all_subprojects", "base_year", "year", "change_deterministic",
      "change_p2.5", "change_p97.5", "percent_deterministic", "percent_p2.5", "percent_p97.5"};
  const csv_text csv = parse_csv(text);
  columns cols;
  if (auto p = find_columns(csv, names, cols)) return p;
  constexpr std::array<std::string_view, 1> gas_column{"gas"};
  find_optional_columns(csv, gas_column, cols);
  // Files of earlier versions have no gas column: their rows are all CO2e.
  const std::optional<std::size_t> gas_at = cols.optional[0];
  // Without a gas column each owner has one block of rows, with it four, in the order of
  // trend_gases.
  const std::size_t blocks_per_owner = gas_at ? trend_gases.size() : 1;
  results.without_tag[2] = !cols.tag;
  const std::vector<std::string> tags = tags_of(workspace);
  const std::size_t n = workspace.subprojects.size();
  // The base year the run was given, as the rows tell it: one for all
  // rows, or, where they differ, each sub-project's first year (the run
  // was given none).
  std::string base;
  // If every row has base year "2020", that is the base; once a different one turns up the text is
  // emptied, and it stays empty whatever follows. This pass also checks the width of all rows, so
  // the second one can index them without asking again.
  for (std::size_t i = 1; i < csv.records.size(); ++i) {
    const csv_record& r = csv.records[i];
    if (auto p = width_problem(r, cols)) return p;
    const std::string& b = r.fields[cols.at[3]];
    if (i == 1) base = b;
    else if (b != base) base.clear();
  }
  // The rows the stage files call for: each sub-project's years after its
  // base year, then those of all sub-projects' years together, in the order
  // they first appear; each owner's years once per gas, gas by gas.
  struct expected_row {
    // Counts from 0, with the sub-project count standing for all, as owner_of() gives it.
    std::size_t owner;
    std::size_t gas;  // in trend_gases
    std::string base_year;
    std::string year;
  };
  std::vector<expected_row> expected;
  std::vector<std::string> all_years;
  // For the years 2020, 2021 and 2022, a base of 2021 calls for one row, 2021 to 2022. With no
  // common base the first year serves, and 2020 to 2021 and 2020 to 2022 are due. With a gas
  // column the same rows are due four times over. An owner that lacks the base year has no rows at
  // all.
  const auto add_rows = [&](std::size_t owner, const std::vector<std::string>& years) {
    std::size_t at = 0;
    if (!base.empty()) {
      const auto found = std::find(years.begin(), years.end(), base);
      if (found == years.end()) return;
      at = static_cast<std::size_t>(found - years.begin());
    }
    for (std::size_t g = 0; g < blocks_per_owner; ++g)
      for (std::size_t y = at + 1; y < years.size(); ++y) expected.push_back({owner, g, years[at], years[y]});
  };
  // Sub-projects may cover different years, so each new one is appended as it is met: 2020, 2021
  // and then 2021, 2022 make 2020, 2021, 2022. The order is that of appearance, not sorted, and
  // the rows of all follow it.
  for (std::size_t k = 0; k < n; ++k) {
    const std::vector<std::string> years = years_of(workspace.subprojects[k]);
    for (const std::string& y : years)
      if (std::find(all_years.begin(), all_years.end(), y) == all_years.end()) all_years.push_back(y);
    add_rows(k, years);
  }
  // Added after the loop, since the joint list is complete only when every sub-project has been
  // seen.
  add_rows(n, all_years);
  // The gas is named only where the file has the column.
  const auto row_words = [&](const expected_row& e) {
    std::string words = owner_words(e.owner, n) + ", " + quoted(e.base_year) + " to " + quoted(e.year);
    if (gas_at) words += ", " + std::string(trend_gases[e.gas]);
    return words;
  };

  std::vector<std::vector<spread_trend>> by_subproject(n);
  std::vector<spread_trend> of_all;
  std::size_t next = 0;
  for (std::size_t i = 1; i < csv.records.size(); ++i) {
    const csv_record& r = csv.records[i];
    const auto field = [&](std::size_t column) -> const std::string& { return r.fields[cols.at[column]]; };
    // Lets through "false", or "true" with the number and empty production file of a row of all;
    // owner_of() then checks the tag and, for a single sub-project, its number and file.
    if (field(2) != "false" && (field(2) != "true" || field(0) != all_number(cols) || !field(1).empty()))
      return problem_at(r.line, "all_subprojects " + quoted(field(2)) + " with sub-project " + quoted(field(0)));
    std::size_t owner = 0;
    if (auto p = owner_of(r, cols, field(0), field(1), field(2), workspace, tags, owner)) return p;
    // Position 0 is CO2e, so rows of a file without the column count as CO2e.
    std::size_t gas = 0;
    if (gas_at) {
      const std::string& word = r.fields[*gas_at];
      const auto known = std::find(trend_gases.begin(), trend_gases.end(), word);
      if (known == trend_gases.end())
        return problem_at(r.line, "gas " + quoted(word) + " is not co2e, co2, ch4 or n2o");
      gas = static_cast<std::size_t>(known - trend_gases.begin());
    }
    const expected_row found{owner, gas, field(3), field(4)};
    // Tested before `next` is used as an index: with every expected row already matched, one more
    // row is a surplus.
    if (next == expected.size())
      return problem_at(r.line, "a row of " + row_words(found) + " after the last one the stage files call for");
    const expected_row& want = expected[next++];
    // Rows are matched by position, so after one missing row the next one already disagrees, and
    // the message gives both the row found and the row due.
    if (found.owner != want.owner || found.gas != want.gas || found.base_year != want.base_year ||
        found.year != want.year)
      return problem_at(r.line, "a row of " + row_words(found) + " where the stage files call for " +
                                    row_words(want) + ": rows are out of order, twice or missing");
    spread_trend t;
    t.base_year = field(3);
    t.year = field(4);
    // Entry v belongs to names[5 + v], so this order must follow the last six column names.
    std::array<double*, 6> values{&t.change_deterministic, &t.change_p2_5, &t.change_p97_5,
                                  &t.percent_deterministic, &t.percent_p2_5, &t.percent_p97_5};
    for (std::size_t v = 0; v < values.size(); ++v) {
      const auto number = number_of(field(5 + v));
      if (!number) return problem_at(r.line, std::string(names[5 + v]) + " " + quoted(field(5 + v)) + " is not a number");
      *values[v] = *number;
    }
    // The page shows CO2e; the gases' rows are only checked.
    if (gas == 0) (owner == n ? of_all : by_subproject[owner]).push_back(std::move(t));
  }
  // A header alone is accepted as a trend without rows, even where rows are due; a file that
  // begins its rows must finish them.
  if (next < expected.size() && csv.records.size() > 1)
    return problem_at(csv.records.back().line + 1,
                      "the file ends before the row of " + row_words(expected[next]) + ": rows are missing");
  for (std::size_t k = 0; k < by_subproject.size(); ++k) results.subprojects[k].trend = std::move(by_subproject[k]);
  results.trend_of_all = std::move(of_all);
  results.has_trend = true;
  return std::nullopt;
}

namespace {

// What the results were judged by, and the first reason not to show them.
struct set_judgement {
  std::string why;  // empty: the set may be shown
  bool by_dates = false;
};

// Files named in a reason: as ghgreport's warnings name them, or as the page does.
using namer = std::function<std::string(std::string_view)>;

// The files ghguncertainty reads now, as ghgtally reads them, and its groups.
std::vector<std::string> uncertainty_sources(const workspace_stages& workspace) {
  // The order decides which change is reported when several files differ: shared inputs first,
  // then each sub-project's two files, then the groups.
  std::vector<std::string> paths(modelio::ghgtally_shared_inputs.begin(), modelio::ghgtally_shared_inputs.end());
  for (const subproject_stages& sub : workspace.subprojects) {
    paths.emplace_back(sub.prodfilename.trimmed());
    paths.emplace_back(sub.onemfilename.trimmed());
  }
  paths.emplace_back(modelio::uncertainty_path);
  return paths;
}

// The first file ghguncertainty reads whose content is not what its manifest
// recorded, and how: " is missing", " is not among the files ghguncertainty
// read", " has changed since ghguncertainty read it"; none when all hold.
std::optional<std::pair<std::string, std::string>> changed_source(const workspace_stages& workspace,
                                                                  const modelio::run_manifest& m) {
  // Compares contents, not dates, so a file copied or rewritten with the same bytes still holds.
  // An empty digest is taken as a missing file and is tested first, before the question whether
  // the manifest names it at all.
  for (const std::string& path : uncertainty_sources(workspace)) {
    const modelio::recorded_file* recorded = m.input(path);
    const std::string now = modelio::digest_of_file(path);
    if (now.empty()) return std::pair{path, std::string(" is missing")};
    if (recorded == nullptr) return std::pair{path, std::string(" is not among the files ghguncertainty read")};
    if (!modelio::same_content(recorded->digest, now))
      return std::pair{path, std::string(" has changed since ghguncertainty read it")};
  }
  return std::nullopt;
}

}  // namespace

// Judges the set before reading it: first whether the files belong to these inputs, by manifest or
// else by dates, and only then whether their rows fit the stage files. The first reason found ends
// the call with a warning and without results, so a partial set is never handed on.
uncertainty_files read_uncertainty_files(const workspace_stages& workspace, const std::vector<std::string>& made_from,
                                         const std::function<std::string(std::string_view)>& name) {
  uncertainty_files out;
  const std::array<std::string_view, 3> result_files{uncertainty_csv_path, drivers_csv_path, trend_csv_path};
  const modelio::manifest_reading manifest = modelio::read_manifest(modelio::uncertainty_manifest_path);
  std::array<modelio::whole_file, 3> texts;
  // Each file is read once, here; the digest check and the parser both work on this text, so they
  // cannot see two different contents.
  for (std::size_t f = 0; f < texts.size(); ++f) texts[f] = modelio::read_whole_file(result_files[f], largest_file);
  // With neither the main file nor a manifest there is nothing to warn of, even if a drivers or
  // trend file lies there alone. A manifest without the main file goes on and is reported as a
  // missing file.
  if (!texts[0].present && !manifest.present) return out;

  // The reason, named both ways: for the warning and for the page.
  const auto left_off = [&](const std::function<std::string(const namer&)>& why) {
    // `why` is called twice, so it must build its sentence afresh and name files only through the
    // namer it is given.
    out.warning = why(name) + "; no uncertainty results are shown";
    out.left_off = why([](std::string_view p) { return std::string(p); });
    return out;
  };
  constexpr std::string_view again = ": run ghguncertainty again";

  if (manifest.present) {
    // Whether a manifest could be read is asked first, because the other two tests look inside it.
    // The choice of words below keeps the same order.
    if (!manifest.manifest || manifest.manifest->program != "ghguncertainty" || !manifest.manifest->complete) {
      const std::string problem = !manifest.manifest ? manifest.problem
                                  : manifest.manifest->program != "ghguncertainty"
                                      ? "written by " + manifest.manifest->program + ", not ghguncertainty"
                                      : "the run did not finish";
      return left_off([&](const namer& n) {
        return "ghguncertainty's run manifest cannot be used" + std::string(again) + " (" +
               n(modelio::uncertainty_manifest_path) + ": " + problem + ")";
      });
    }
    const modelio::run_manifest& m = *manifest.manifest;
    // Inputs are checked before outputs: if both differ, the reason given is that the inputs
    // changed, as that alone calls for a new run.
    if (const auto changed = changed_source(workspace, m)) {
      const std::string& path = changed->first;
      const std::string& what = changed->second;
      return left_off([&](const namer& n) {
        return "uncertainty results computed from other inputs than these" + std::string(again) + " (" + n(path) +
               what + ")";
      });
    }
    for (std::size_t f = 0; f < texts.size(); ++f) {
      // With a manifest all three files are required and must match what the run recorded, so a
      // trend file left from another run cannot be shown beside new ranges.
      const modelio::recorded_file* recorded = m.output(result_files[f]);
      const bool ours = recorded != nullptr && texts[f].present && texts[f].problem.empty() &&
                        modelio::same_content(recorded->digest, modelio::sha256_hex(texts[f].text));
      if (ours) continue;
      const std::string_view what = !texts[f].present ? " is missing" : " is not the file that run wrote";
      return left_off([&](const namer& n) {
        return "ghguncertainty's result files do not belong together" + std::string(again) + " (" +
               n(result_files[f]) + std::string(what) + ", by " + n(modelio::uncertainty_manifest_path) + ")";
      });
    }
  } else {
    // No manifest (results of an earlier version): each file must be at
    // least as new as everything the results depend on.
    out.by_dates = true;
    // Holds the latest time among the inputs and the file it came from, for the message. Inputs
    // whose time cannot be had are passed over.
    std::optional<std::pair<std::string, file_time>> newest;
    for (const std::string& path : made_from)
      if (const auto t = modified_at(path); t && (!newest || *t > newest->second)) newest.emplace(path, *t);
    for (std::size_t f = 0; f < texts.size(); ++f) {
      // Without a manifest the drivers and trend files may be absent; the main file is there, or
      // the call would have returned above.
      if (!texts[f].present) continue;
      const auto t = modified_at(result_files[f]);
      // An equal time passes, as a run may finish within one tick of the file clock. If no input
      // gave a time there is nothing to compare with, and the results are left off.
      if (t && newest && *t >= newest->second) continue;
      return left_off([&](const namer& n) {
        return "uncertainty results older than their inputs" + std::string(again) + " (" + n(result_files[f]) +
               (newest ? " is older than " + n(newest->first) : std::string(" cannot be looked at")) + ")";
      });
    }
  }

  // Each file read strictly against the stage files.
  uncertainty_results results;
  // The order is essential: the main file replaces `results` whole and creates the entries per
  // sub-project, into which the other two then write by index.
  for (std::size_t f = 0; f < texts.size(); ++f) {
    if (!texts[f].present) continue;
    std::optional<file_problem> problem;
    if (!texts[f].problem.empty()) {
      problem = file_problem{0, texts[f].problem};
    } else if (f == 0) {
      spread_reading reading = parse_uncertainty(texts[f].text, workspace);
      problem = std::move(reading.problem);
      if (!problem) results = std::move(reading.results);
    } else if (f == 1) {
      problem = parse_drivers(texts[f].text, workspace, results);
    } else {
      problem = parse_trend(texts[f].text, workspace, results);
    }
    if (!problem) continue;
    return left_off([&](const namer& n) {
      std::string w = n(result_files[f]);
      if (problem->line > 0) w += ": line " + std::to_string(problem->line);
      return w + ": " + problem->cause + " (run ghguncertainty again)";
    });
  }
  // Results judged by dates have no run to describe, so this is set only from a manifest.
  if (manifest.present) results.run = *manifest.manifest;
  std::string older;
  // An older layout does not keep the results back: its files have passed every other check, and
  // are only listed in a separate warning.
  for (std::size_t f = 0; f < texts.size(); ++f)
    if (texts[f].present && results.without_tag[f]) older += (older.empty() ? "" : ", ") + name(result_files[f]);
  if (!older.empty())
    out.layout_warning = older + ": an earlier layout, without the tag column; read as it is (run ghguncertainty "
                                 "again for the current one)";
  out.results = std::move(results);
  return out;
}

// Follows the same steps as read_uncertainty_files() but is stricter on origin: without a usable
// manifest the file is left off, with no fallback to dates. Its rows are read more loosely, in any
// order, and only those needed are used.
difference_file read_difference_file(const workspace_stages& workspace,
                                     const std::function<std::string(std::string_view)>& name) {
  difference_file out;
  const modelio::whole_file text = modelio::read_whole_file(difference_csv_path, largest_file);
  if (!text.present) return out;
  // Set before any check, so a caller can tell a file that was left off from one that is not
  // there, which brings no warning.
  out.present = true;
  const auto left_off = [&](const std::function<std::string(const namer&)>& why) {
    out.warning = why(name) + "; the difference's range is not shown";
    out.left_off = why([](std::string_view p) { return std::string(p); });
    return out;
  };
  const modelio::manifest_reading manifest = modelio::read_manifest(modelio::uncertainty_manifest_path);
  if (!manifest.present || !manifest.manifest || manifest.manifest->program != "ghguncertainty" ||
      !manifest.manifest->complete) {
    // The tests run in the same order as in the condition above, since each later one looks into
    // what the earlier ones found present.
    const std::string problem = !manifest.present    ? "it is missing"
                                : !manifest.manifest ? manifest.problem
                                : manifest.manifest->program != "ghguncertainty"
                                    ? "written by " + manifest.manifest->program + ", not ghguncertainty"
                                    : "the run did not finish";
    return left_off([&](const namer& n) {
      return n(difference_csv_path) + " cannot be checked against ghguncertainty's run manifest: run ghguncertainty " +
             "--against again (" + n(modelio::uncertainty_manifest_path) + ": " + problem + ")";
    });
  }
  const modelio::run_manifest& m = *manifest.manifest;
  // The same sources as for the main results are compared, so an edit to any input keeps the
  // difference back as well.
  if (const auto changed = changed_source(workspace, m)) {
    const std::string& path = changed->first;
    const std::string& what = changed->second;
    return left_off([&](const namer& n) {
      return "the difference's range was computed from other inputs than these: run ghguncertainty --against "
             "again (" +
             n(path) + what + ")";
    });
  }
  // A last run that did not record this file as its output gives no entry here, so a file left by
  // an earlier run is refused even if it reads well.
  const modelio::recorded_file* recorded = m.output(difference_csv_path);
  if (recorded == nullptr || !text.problem.empty() ||
      !modelio::same_content(recorded->digest, modelio::sha256_hex(text.text)))
    return left_off([&](const namer& n) {
      return n(difference_csv_path) + " is not the file ghguncertainty's last run wrote: run ghguncertainty " +
             "--against again (by " + n(modelio::uncertainty_manifest_path) + ")";
    });

  constexpr std::array<std::string_view, 8> names{"subproject", "tag", "all_subprojects", "stage",
                                                  "all_years", "p2.5", "p97.5", "deterministic"};
  const csv_text csv = parse_csv(text.text);
  columns cols;
  // One variable carries the problem from the header, the rows and the final check to a single
  // exit below; a header problem keeps the loop from starting.
  std::optional<file_problem> problem = find_columns(csv, names, cols);
  const std::vector<std::string> tags = tags_of(workspace);
  for (std::size_t i = 1; !problem && i < csv.records.size(); ++i) {
    const csv_record& r = csv.records[i];
    if ((problem = width_problem(r, cols))) break;
    const auto field = [&](std::size_t column) -> const std::string& { return r.fields[cols.at[column]]; };
    // Only rows of the total over all years are used. The others are checked for width and
    // otherwise passed over, whatever their values.
    if (field(3) != "total" || field(4) != "true") continue;
    difference_range range;
    std::array<double*, 3> values{&range.p2_5, &range.p97_5, &range.deterministic};
    // Stops at the first bad number, so the message names that column and is not overwritten by a
    // later one.
    for (std::size_t v = 0; v < values.size() && !problem; ++v) {
      const auto number = number_of(field(5 + v));
      if (!number) problem = problem_at(r.line, std::string(names[5 + v]) + " " + quoted(field(5 + v)) + " is not a number");
      else *values[v] = *number;
    }
    if (problem) break;
    if (range.p2_5 > range.p97_5) {
      problem = problem_at(r.line, "p2.5 is above p97.5");
      break;
    }
    if (field(2) == "true") {
      out.of_all = range;
    } else if (std::find(tags.begin(), tags.end(), field(1)) == tags.end()) {
      // Ranges are kept by tag and not by position, so the rows may come in any order, but a tag
      // the stage files do not give is refused.
      problem = problem_at(r.line, "tag " + quoted(field(1)) + " is not one of the stage files' sub-projects");
    } else {
      out.by_tag.emplace_back(field(1), range);
    }
  }
  // The row of all sub-projects is the one that must be there; a sub-project without a row of its
  // own is no problem and simply has no entry. The line named is the one after the last record, or
  // 1 when there are no records.
  if (!problem && !out.of_all)
    problem = problem_at(csv.records.empty() ? 1 : csv.records.back().line + 1,
                         "no row of the total over all sub-projects and years");
  if (problem) {
    // Ranges read before the problem was met are dropped, so that a file left off shows none of
    // its values.
    out.by_tag.clear();
    out.of_all.reset();
    return left_off([&](const namer& n) {
      std::string w = n(difference_csv_path);
      if (problem->line > 0) w += ": line " + std::to_string(problem->line);
      return w + ": " + problem->cause + " (run ghguncertainty --against again)";
    });
  }
  return out;
}

}  // namespace ghgreport
