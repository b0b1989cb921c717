#pragma once
// What a check of a working directory found, and how it is printed: one line
// per finding in the form compilers use, so that editors can jump to it, with
// the finding's code after its severity,
//   Production/prod_bakk.txt:3:5: error: [GC103] oil: found "  12x4" where F13.0 expects a number
//   Onsite/onem_b.txt:2:1: warning: [GC405] year "2017" differs from "2016" ... [ghgtally]
//   Onsite/onem_b.txt:2:1: note: [GC405] year "2017" differs ... [ghgtally] (accepted: REASON)
// (a finding that concerns one program alone ends with its name; an accepted
// one is a note with its reason), then a note on the pauses of fuelswap and a summary line,
//   ghgcheck: note: fuelswap will pause 395 seconds (6 min 35 s) in all: 5 after the count line, ...
//   ghgcheck: 1 error, 1 warning, 14 files read, 3 sub-projects

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ghgcheck/codes.hpp"

namespace ghgcheck {

// The program a finding concerns: both (a control file, a production file),
// or one alone (ghgtally's parameter tables and stage files, fuelswap's rate
// table and substituted-production files), or ghguncertainty (its
// uncertainty file). A check for one program keeps the findings of both and
// its own; ghguncertainty reads what ghgtally reads, so a check for it keeps
// ghgtally's findings too.
enum class program_scope : std::uint8_t {
  both,
  ghgtally,
  fuelswap,
  ghguncertainty
};

// "ghgtally", "fuelswap", "ghguncertainty"; empty for both.
std::string_view scope_name(program_scope p) noexcept;

// A place in a file: the file as the working directory names it, a 1-based
// line and column.
struct location {
  std::string file;
  long line = 1;
  int column = 1;

  friend bool operator==(const location&, const location&) = default;
};

struct finding {
  location where;
  severity level = severity::error;
  std::string message;
  program_scope concerns = program_scope::both;
  // The finding's short stable name (listed in docs/ghgcheck.md), by which a
  // modeller accepts it; empty for findings not yet named.
  std::string code;
  // Why the modeller accepted it, from the acceptance file; empty when not
  // accepted. An accepted finding is shown as a note and stops nothing.
  std::string accepted_reason;

  friend bool operator==(const finding&, const finding&) = default;
};

// A finding not yet named or accepted.
inline finding make_finding(location where, severity level, std::string message,
                            program_scope concerns = program_scope::both) {
  finding f;
  f.where = std::move(where);
  f.level = level;
  f.message = std::move(message);
  f.concerns = concerns;
  return f;
}

// A finding of a kind: its code and severity are the kind's.
inline finding make_finding(const finding_kind& kind, location where, std::string message,
                            program_scope concerns = program_scope::both) {
  finding f = make_finding(std::move(where), kind.level, std::move(message), concerns);
  f.code = std::string(kind.code);
  return f;
}

// The seconds fuelswap spends in its pauses: 5 after the count line, then per
// sub-project 10 and 10 per year (a year count below 1 counting as 0).
struct pause_estimate {
  std::optional<long> complete;  // a complete run, when the sub-project count is known
  bool at_least = false;         // some year counts could not be read and count as 0
  std::optional<location> stop;  // where fuelswap would stop, if it would
  long before_stop = 0;          // seconds paused before it gets there
  int seconds_per_pause = 5;     // the length of each pause
};

class report {
 public:
  // A report of the findings that concern `program` (both: every finding).
  explicit report(program_scope program = program_scope::both) : program_(program) {}

  // Findings are kept in the order they are added, the order in which the
  // programs meet them; a finding equal to one already kept is dropped (a
  // file that two sub-projects share is read twice, its faults are one), and
  // so is one that concerns only the program not checked for.
  void add(finding f);
  void add(const finding_kind& kind, location where, std::string message,
           program_scope concerns = program_scope::both) {
    add(make_finding(kind, std::move(where), std::move(message), concerns));
  }

  program_scope program() const noexcept { return program_; }
  // Whether the check is for `p` (true for both when no program was named).
  bool checks_for(program_scope p) const noexcept {
    return program_ == program_scope::both || p == program_scope::both || p == program_ ||
           (program_ == program_scope::ghguncertainty && p == program_scope::ghgtally);
  }

  const std::vector<finding>& findings() const noexcept { return findings_; }
  // The findings handed over, for a caller that keeps them beyond the
  // report (a copy of a million findings is a few hundred MB); the report
  // keeps its counts, and no findings.
  std::vector<finding> take_findings() noexcept {
    seen_.clear();
    return std::move(findings_);
  }
  // The errors, the warnings not accepted, and the warnings accepted.
  int errors() const noexcept { return errors_; }
  int warnings() const noexcept { return warnings_; }
  int accepted() const noexcept { return accepted_; }

  // Accepts the warning findings()[i] with `reason` (not empty): it becomes a
  // note and no longer counts as a warning. An error is never accepted.
  void accept(std::size_t i, std::string reason);

  // A file opened and read, by its identity on disk: two names of one file
  // count once.
  void file_read(std::uint64_t device, std::uint64_t inode);
  std::size_t files_read() const noexcept { return files_.size(); }

  // The sub-project count, when fuel_parameters.txt gave it (0 when the
  // count is zero or negative).
  std::optional<int> subprojects;
  pause_estimate pauses;

 private:
  program_scope program_ = program_scope::both;
  std::vector<finding> findings_;
  std::unordered_multimap<std::size_t, std::size_t> seen_;  // a finding's key's hash, its place in findings_
  int errors_ = 0;
  int warnings_ = 0;
  int accepted_ = 0;
  std::set<std::pair<std::uint64_t, std::uint64_t>> files_;
};

// "FILE:LINE:COLUMN: error: [CODE] MESSAGE", with " [ghgtally]" or " [fuelswap]"
// after a finding that concerns that program alone, and "note:" with
// " (accepted: REASON)" at the end for an accepted one. A relative FILE is put behind `prefix`
// (the folder as the user named it, with its '/'; empty for the current one).
std::string format_finding(const finding& f, std::string_view prefix);

// The pause note, without a line feed:
//   "ghgcheck: note: fuelswap will pause 395 seconds (6 min 35 s) in all: ..."
//   "ghgcheck: note: fuelswap would pause 25 seconds before it stops at Production/prod_x.txt:3:1; ..."
// Empty when nothing can be said (the sub-project count is unknown and
// fuelswap would not stop before it).
std::string format_pause_note(const pause_estimate& p, std::string_view prefix);

// "ghgcheck: 2 errors, 1 warning, 14 files read, 3 sub-projects", with
// "2 accepted, " before the files when warnings were accepted.
std::string format_summary(const report& r);

// Every finding, the pause note (left out in a check for ghgtally alone) and
// the summary, each line ended by a line feed.
std::string format_report(const report& r, std::string_view prefix);

}  // namespace ghgcheck
