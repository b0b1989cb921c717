// Processing/accepted_findings.txt: the warnings a modeller has looked at and
// means, one a line, each with the reason. An accepted warning becomes a note
// and stops nothing; an error is never accepted, since after it the numbers
// are wrong whatever anyone means.
//   # code  file[:line[:column]]       reason
//   GC405   Onsite/onem_b.txt:2        the 2017 survey stands in for 2016 (agreed with the client)
//   GC303   Processing/project_areas.txt  the onsite file of the merged field keeps its old name
//   GC501   ws/Onsite/onem_bakk.txt:1:1:  the location as ghgcheck ws printed it
// The file may be named as the working directory names it, or the way
// ghgcheck printed it: behind the directory given on the command line, or
// by any path that leads to it (absolute, or relative to the working
// directory or to a folder above it, as ../ws/Onsite/onem_b.txt).

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "checks.hpp"
#include "ghgcheck/check.hpp"
#include "input_file.hpp"

namespace ghgcheck::detail {
namespace {

namespace fs = std::filesystem;

struct acceptance {
  long line = 0;  // in the acceptance file
  std::string code;
  std::string file;                 // as written
  std::vector<std::string> names;   // the names of the working directory it may mean
  std::optional<long> file_line;    // none: every finding of the code in the file
  std::optional<long> file_column;  // none: any column of the line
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

// "FILE" and the whole number after its last ':', when there is one.
std::pair<std::string_view, std::optional<long>> split_number(std::string_view place) {
  const auto colon = place.rfind(':');
  if (colon == std::string_view::npos || colon + 1 == place.size() || colon == 0) return {place, {}};
  long number = 0;
  for (const char c : place.substr(colon + 1)) {
    if (c < '0' || c > '9' || number > 100000000) return {place, {}};
    number = number * 10 + (c - '0');
  }
  return {place.substr(0, colon), number};
}

struct place_parts {
  std::string file;
  std::optional<long> line;
  std::optional<long> column;
};

// "FILE", "FILE:LINE" or "FILE:LINE:COLUMN", also with the ':' that ends a
// location ghgcheck printed ("FILE:2:1:" pasted from "FILE:2:1: warning: ...").
place_parts split_place(std::string_view place) {
  if (place.size() > 1 && place.back() == ':') place.remove_suffix(1);
  const auto [rest, last] = split_number(place);
  if (!last) return {std::string(place), {}, {}};
  const auto [file, before] = split_number(rest);
  if (!before) return {std::string(rest), last, {}};
  return {std::string(file), before, last};
}

std::string where_text(const acceptance& a) {
  std::string text = a.file;
  if (a.file_line) text += ":" + std::to_string(*a.file_line);
  if (a.file_column) text += ":" + std::to_string(*a.file_column);
  return text;
}

// `path` as a name of the working directory `root` (canonical), when it lies
// there: by its words (".." taken back over the folder before it), or, for
// an absolute path, through the links of its folders.
std::optional<std::string> name_within(const fs::path& root, const fs::path& path) {
  const auto within = [&](const fs::path& p) -> std::optional<std::string> {
    const fs::path relative = p.lexically_relative(root);
    if (relative.empty() || relative == "." || *relative.begin() == "..") return std::nullopt;
    return relative.generic_string();
  };
  const fs::path normal = path.lexically_normal();
  if (auto name = within(normal)) return name;
  if (!normal.is_absolute() || !normal.has_filename()) return std::nullopt;
  std::error_code failed;
  const fs::path folder = fs::weakly_canonical(normal.parent_path(), failed);
  if (failed) return std::nullopt;
  return within(folder / normal.filename());
}

// The names of the working directory an entry's FILE may mean: itself, the
// rest behind the directory as given on the command line, and where it
// leads as an absolute path, or relative to the working directory or to a
// folder above it.
std::vector<std::string> names_meant(const std::string& file, std::string_view directory) {
  std::vector<std::string> names{file};
  const auto add = [&](std::optional<std::string> name) {
    if (name && std::find(names.begin(), names.end(), *name) == names.end()) names.push_back(std::move(*name));
  };
  const fs::path written(file);
  if (!directory.empty()) {
    const fs::path relative = written.lexically_normal().lexically_relative(fs::path(directory).lexically_normal());
    if (!relative.empty() && relative != "." && *relative.begin() != "..") add(relative.generic_string());
  }
  std::error_code failed;
  const fs::path root = fs::current_path(failed);
  if (failed) return names;
  if (written.is_absolute()) {
    add(name_within(root, written));
    return names;
  }
  for (fs::path base = root;; base = base.parent_path()) {
    add(name_within(root, base / written));
    if (base == base.parent_path()) break;
  }
  return names;
}

bool accepts(const acceptance& a, const finding& f) {
  return f.code == a.code && (!a.file_line || f.where.line == *a.file_line) &&
         (!a.file_column || f.where.column == *a.file_column) &&
         std::find(a.names.begin(), a.names.end(), f.where.file) != a.names.end();
}

// Each entry of the file handed to `apply` as it is read, and the findings
// of each line (a line that is no entry, one that cannot be read) to
// `pass_on` before the next, so that they stay in line order and a file of
// a million such lines is not held twice.
template <class Apply, class PassOn>
void read_acceptances(input_file& file, std::string_view directory, std::vector<finding>& found, const Apply& apply,
                      const PassOn& pass_on) {
  const std::string& name = file.name();
  std::string_view text;
  for (;;) {
    pass_on(found);
    if (!file.next_line(text, found)) break;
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
                  "unknown code " + detail::quoted(code) + ": the codes are listed in docs/ghgcheck.md");
      continue;
    }
    place_parts parts = split_place(place);
    a.file = std::move(parts.file);
    a.file_line = parts.line;
    a.file_column = parts.column;
    if (a.file_line && *a.file_line == 0) {
      add_finding(found, kinds::bad_acceptance, at(place_start), "line 0 of " + detail::quoted(a.file) + ": lines count from 1");
      continue;
    }
    if (a.file_column && *a.file_column == 0) {
      add_finding(found, kinds::bad_acceptance, at(place_start),
                  "column 0 of " + detail::quoted(a.file) + ": columns count from 1");
      continue;
    }
    if (kind->level == severity::error) {
      add_finding(found, kinds::error_not_acceptable, at(start),
                  std::string(code) + " (" + std::string(kind->title) + ") is an error and cannot be accepted: " +
                      "after it the numbers are wrong whatever is meant; correct " + detail::quoted(where_text(a)) +
                      " and remove this line");
      continue;
    }
    a.names = names_meant(a.file, directory);
    pass_on(found);
    apply(a);
  }
  pass_on(found);
}

}  // namespace

void apply_acceptances(report& r, std::string_view directory) {
  if (!identity_of(accepted_findings_path)) return;  // no file: nothing accepted
  std::vector<finding> found;
  const location at{std::string(accepted_findings_path), 1, 1};
  input_file file(accepted_findings_path, "acceptance file", at, found, r);
  // What an entry may accept: the check's findings, not those of this file.
  const std::size_t checked = r.findings().size();
  const auto pass_on = [&](std::vector<finding>& some) {
    for (finding& f : some) r.add(std::move(f));
    some.clear();
  };
  const auto apply = [&](const acceptance& a) {
    bool matched = false;
    for (std::size_t i = 0; i < checked; ++i) {
      if (!accepts(a, r.findings()[i])) continue;
      matched = true;
      r.accept(i, a.reason);
    }
    // A check for one program leaves out the other's findings: only a check
    // for all can tell that an entry matches nothing.
    if (!matched && r.program() == program_scope::both) {
      r.add(make_finding(kinds::stale_acceptance, location{at.file, a.line, 1},
                         "accepts " + a.code + " at " + detail::quoted(where_text(a)) +
                             ", but the check found no such finding: remove the line, or correct its code, file or "
                             "line"));
    }
  };
  read_acceptances(file, directory, found, apply, pass_on);
  file.close();
}

}  // namespace ghgcheck::detail
