// Processing/accepted_findings.txt: the warnings a modeller has looked at and
// means, one a line, each with the reason. An accepted warning becomes a note
// and stops nothing; an error is never accepted, since after it the numbers
// are wrong whatever anyone means.
//   # code  file[:line]                reason
//   GC405   Onsite/onem_b.txt:2        the 2017 survey stands in for 2016 (agreed with the client)
//   GC303   Processing/project_areas.txt  the onsite file of the merged field keeps its old name

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "checks.hpp"
#include "ghgcheck/check.hpp"
#include "input_file.hpp"

namespace ghgcheck::detail {
namespace {

struct acceptance {
  long line = 0;  // in the acceptance file
  std::string code;
  std::string file;
  std::optional<long> file_line;  // none: every finding of the code in the file
  std::string reason;
};

bool is_blank(char c) noexcept { return c == ' ' || c == '\t'; }

// The next word of `text` from `pos` on, and where it starts (0-based).
std::string_view next_word(std::string_view text, std::size_t& pos, std::size_t& start) {
  while (pos < text.size() && is_blank(text[pos])) ++pos;
  start = pos;
  while (pos < text.size() && !is_blank(text[pos])) ++pos;
  return text.substr(start, pos - start);
}

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// "FILE" or "FILE:LINE": a line when what follows the last ':' is a whole number.
std::pair<std::string, std::optional<long>> split_place(std::string_view place) {
  const auto colon = place.rfind(':');
  if (colon == std::string_view::npos || colon + 1 == place.size() || colon == 0) return {std::string(place), {}};
  long number = 0;
  for (const char c : place.substr(colon + 1)) {
    if (c < '0' || c > '9' || number > 100000000) return {std::string(place), {}};
    number = number * 10 + (c - '0');
  }
  return {std::string(place.substr(0, colon)), number};
}

std::string where_text(const acceptance& a) {
  return a.file + (a.file_line ? ":" + std::to_string(*a.file_line) : std::string());
}

// The entries of the file, or a finding for each line that is none.
std::vector<acceptance> read_acceptances(input_file& file, std::vector<finding>& found) {
  std::vector<acceptance> entries;
  const std::string& name = file.name();
  std::string_view text;
  while (file.next_line(text, found)) {
    const long line = file.line();
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    std::size_t pos = 0;
    std::size_t start = 0;
    const std::string_view code = next_word(text, pos, start);
    if (code.empty() || code.starts_with('#')) continue;
    const auto at = [&](std::size_t column) { return location{name, line, static_cast<int>(column) + 1}; };
    std::size_t place_start = 0;
    const std::string_view place = next_word(text, pos, place_start);
    acceptance a;
    a.line = line;
    a.code = std::string(code);
    a.reason = trimmed(text.substr(pos));
    if (place.empty() || a.reason.empty()) {
      add_finding(found, kinds::bad_acceptance, at(pos),
                  "an acceptance needs a code, a file (FILE:LINE for one line of it) and the reason: " +
                      std::string(place.empty() ? "the file" : "the reason") + " is missing");
      continue;
    }
    const finding_kind* kind = kind_of(code);
    if (kind == nullptr) {
      add_finding(found, kinds::bad_acceptance, at(start),
                  "unknown code " + quoted(code) + ": the codes are listed in docs/ghgcheck.md");
      continue;
    }
    std::tie(a.file, a.file_line) = split_place(place);
    if (a.file_line && *a.file_line == 0) {
      add_finding(found, kinds::bad_acceptance, at(place_start), "line 0 of " + quoted(a.file) + ": lines count from 1");
      continue;
    }
    if (kind->level == severity::error) {
      add_finding(found, kinds::error_not_acceptable, at(start),
                  std::string(code) + " (" + std::string(kind->title) + ") is an error and cannot be accepted: " +
                      "after it the numbers are wrong whatever is meant; correct " + quoted(where_text(a)) +
                      " and remove this line");
      continue;
    }
    entries.push_back(std::move(a));
  }
  return entries;
}

}  // namespace

void apply_acceptances(report& r) {
  if (!identity_of(accepted_findings_path)) return;  // no file: nothing accepted
  std::vector<finding> found;
  const location at{std::string(accepted_findings_path), 1, 1};
  input_file file(accepted_findings_path, "acceptance file", at, found, r);
  const std::vector<acceptance> entries = read_acceptances(file, found);
  file.close();
  std::vector<finding> stale;
  for (const acceptance& a : entries) {
    bool matched = false;
    for (std::size_t i = 0; i < r.findings().size(); ++i) {
      const finding& f = r.findings()[i];
      if (f.code != a.code || f.where.file != a.file || (a.file_line && f.where.line != *a.file_line)) continue;
      matched = true;
      r.accept(i, a.reason);
    }
    // A check for one program leaves out the other's findings: only a check
    // for all can tell that an entry matches nothing.
    if (!matched && r.program() == program_scope::both) {
      add_finding(stale, kinds::stale_acceptance, location{at.file, a.line, 1},
                  "accepts " + a.code + " at " + quoted(where_text(a)) +
                      ", but the check found no such finding: remove the line, or correct its code, file or line");
    }
  }
  merge_by_line(found, std::move(stale));
  for (finding& f : found) r.add(std::move(f));
}

}  // namespace ghgcheck::detail
