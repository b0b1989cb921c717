// ghgcheck's findings sorted to the sub-projects, and Report/findings.csv.

#include "ghgreport/findings.hpp"

#include <algorithm>
#include <string>

#include "ghgcheck/check.hpp"
#include "modelio/csv_text.hpp"
#include "modelio/display_names.hpp"

namespace ghgreport {
namespace {

// Assigns the findings of ghgcheck to the sub-projects they concern, counts them and writes them
// as CSV. check_inputs runs the check and hands the list to sort_findings, which fills concerns
// and in_shared_file with one entry per finding; the lookups and findings_csv depend on these
// sharing the index of the findings. An accepted finding counts as a note whatever its level, a
// rule this small test provides to the rest of the code.
bool accepted(const ghgcheck::finding& f) noexcept { return !f.accepted_reason.empty(); }

// Whether finding `f` is in a file or a list line of sub-project i (0-based)
// of n.
bool in_subproject(const ghgcheck::finding& f, const subproject_stages& sub, std::size_t i, std::size_t n) {
  const std::string_view file = f.where.file;
  if (file == sub.prodfilename.trimmed() || file == sub.onemfilename.trimmed()) return true;
  for (const stage_series& series : sub.stages)
    if (file == series.filename.trimmed()) return true;
  // A line number that is zero or negative becomes 0, which matches no sub-project because the
  // comparisons below start at 1.
  const auto line = static_cast<std::size_t>(f.where.line > 0 ? f.where.line : 0);
  if (file == modelio::project_areas_path) return line == i + 1 || line == n + i + 1;
  if (file == modelio::numyears_path) return line == i + 1;
  return false;
}

std::string plural(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

// Acceptance is tested before the level, so an accepted error reads "note". finding_count::add
// decides in the same order, which keeps words and counts in step.
std::string_view severity_word(const ghgcheck::finding& f) noexcept {
  if (accepted(f)) return "note";
  return f.level == ghgcheck::severity::error ? "error" : "warning";
}

void finding_count::add(const ghgcheck::finding& f) noexcept {
  if (accepted(f))
    ++notes;
  else if (f.level == ghgcheck::severity::error)
    ++errors;
  else
    ++warnings;
}

finding_count& finding_count::operator+=(const finding_count& other) noexcept {
  errors += other.errors;
  warnings += other.warnings;
  notes += other.notes;
  return *this;
}

std::string count_words(const finding_count& c) {
  // Accepted findings are named only when nothing marks the results. Otherwise they go
  // unmentioned: 2 errors, 1 warning and 4 notes read "2 errors and 1 warning".
  if (!c.marks()) return plural(c.notes, "accepted finding", "accepted findings");
  std::string text;
  if (c.errors > 0) text = plural(c.errors, "error", "errors");
  if (c.errors > 0 && c.warnings > 0) text += " and ";
  if (c.warnings > 0) text += plural(c.warnings, "warning", "warnings");
  return text;
}

// Findings in shared files bear on every sub-project and are added to its own. An index out of
// range gives the shared ones alone. Summing this over sub-projects would count shared findings
// repeatedly; the field all holds the plain total.
finding_count input_findings::bearing_on(std::size_t i) const noexcept {
  finding_count c = shared;
  if (i < by_subproject.size()) c += by_subproject[i];
  return c;
}

// Picks at most the given number of entries, the gravest first. With a warning at 0, a note at 1,
// errors at 2 and 3 and room for three, the passes take 2, 3 and then 0, and the result is 0, 2,
// 3.
std::vector<std::size_t> findings_shown(const std::vector<ghgcheck::finding>& findings,
                                        const std::vector<std::size_t>& listed, std::size_t most) {
  if (listed.size() <= most) return listed;
  // 0 for an error, 1 for a warning, 2 for an accepted finding.
  const auto rank = [&](std::size_t k) {
    const ghgcheck::finding& f = findings[k];
    return accepted(f) ? 2 : f.level == ghgcheck::severity::error ? 0
                                                                  : 1;
  };
  std::vector<std::size_t> shown;
  shown.reserve(most);
  for (int r = 0; r < 3 && shown.size() < most; ++r)
    for (const std::size_t k : listed) {
      if (shown.size() == most) break;
      if (rank(k) == r) shown.push_back(k);
    }
  // The passes collected by rank; sorting the indices brings back the order of the findings
  // themselves.
  std::sort(shown.begin(), shown.end());
  return shown;
}

// Gives the place of the first error that is not accepted, as file:line, or the file alone when
// there is no line. An error of the sub-project itself goes before one in a shared file, even if
// the shared one comes earlier in the list. Without either the result is empty.
std::string input_findings::first_error_of(std::size_t i) const {
  const auto place = [&](std::size_t k) {
    const ghgcheck::finding& f = findings[k];
    return f.where.line > 0 ? f.where.file + ":" + std::to_string(f.where.line) : f.where.file;
  };
  const auto is_error = [&](std::size_t k) {
    return findings[k].level == ghgcheck::severity::error && findings[k].accepted_reason.empty();
  };
  for (std::size_t k = 0; k < findings.size(); ++k)
    if (is_error(k) && std::find(concerns[k].begin(), concerns[k].end(), i) != concerns[k].end()) return place(k);
  for (std::size_t k = 0; k < findings.size(); ++k)
    if (is_error(k) && in_shared_file[k]) return place(k);
  return {};
}

// A finding can concern several sub-projects and is then counted for each of them, but only once
// in all. It is shared only if it concerns none, so bearing_on does not count it twice.
input_findings sort_findings(std::vector<ghgcheck::finding> findings, const workspace_stages& workspace) {
  input_findings out;
  const std::size_t n = workspace.subprojects.size();
  out.by_subproject.resize(n);
  out.concerns.reserve(findings.size());
  for (const ghgcheck::finding& f : findings) {
    std::vector<std::size_t> concerned;
    for (std::size_t i = 0; i < n; ++i)
      if (in_subproject(f, workspace.subprojects[i], i, n)) concerned.push_back(i);
    // The acceptances and the display names concern no sub-project's figures.
    const bool shared = concerned.empty() && f.where.file != ghgcheck::accepted_findings_path &&
                        f.where.file != modelio::display_names_path;
    if (shared) out.shared.add(f);
    for (const std::size_t i : concerned) out.by_subproject[i].add(f);
    out.all.add(f);
    // One entry is added here for each finding, even an empty one, so that index k means the same
    // finding in all three lists.
    out.concerns.push_back(std::move(concerned));
    out.in_shared_file.push_back(shared);
  }
  // Moved only after the loop, which still reads the findings by reference.
  out.findings = std::move(findings);
  return out;
}

input_findings check_inputs(const workspace_stages& workspace, std::string_view directory) {
  ghgcheck::report checked = ghgcheck::check_working_directory(modelio::default_pause_seconds,
                                                               ghgcheck::program_scope::ghgtally, directory);
  return sort_findings(checked.take_findings(), workspace);
}

std::string findings_csv(const input_findings& sorted, const workspace_stages& workspace) {
  const std::vector<ghgcheck::finding>& findings = sorted.findings;
  std::string out(findings_csv_header);
  out += modelio::csv_row_end;
  // About its size reserved ahead: grown by doubling, the text of a million
  // findings took half as much again while it was copied.
  std::size_t size = out.size();
  for (const ghgcheck::finding& f : findings)
    size += f.code.size() + 2 * f.where.file.size() + f.message.size() + f.accepted_reason.size() + 96;
  out.reserve(size);
  for (std::size_t k = 0; k < findings.size(); ++k) {
    const ghgcheck::finding& f = findings[k];
    // The key of the one sub-project it concerns; none for several or none.
    if (k < sorted.concerns.size() && sorted.concerns[k].size() == 1) {
      const subproject_stages& sub = workspace.subprojects[sorted.concerns[k].front()];
      out += std::to_string(sub.number);
      out.push_back(',');
      modelio::append_csv_field(out, sub.tag);
      out.push_back(',');
      modelio::append_csv_field(out, sub.prodfilename.trimmed());
      out.push_back(',');
      modelio::append_csv_field(out, sub.name);
      out.push_back(',');
    } else {
      // Four empty fields stand in for number, tag, production file and name, so the later columns
      // stay in place.
      out += ",,,,";
    }
    modelio::append_csv_field(out, f.code);
    out.push_back(',');
    out += severity_word(f);
    out.push_back(',');
    modelio::append_csv_field(out, f.where.file);
    out += ',' + std::to_string(f.where.line) + ',' + std::to_string(f.where.column) + ',';
    std::string message = f.message;
    // The reason joins the message before it is written as a field, so both are quoted together
    // and need no extra column.
    if (accepted(f)) message += " (accepted: " + f.accepted_reason + ")";
    modelio::append_csv_field(out, message);
    out += modelio::csv_row_end;
  }
  return out;
}

}  // namespace ghgreport
