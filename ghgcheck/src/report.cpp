/*
 * Gathers the checker's findings and turns them into the text that the run prints. Findings enter
 * through add, which drops those out of scope and repeats and keeps the error and warning counts;
 * accept can later move a warning to the accepted count. The formatting functions then only read
 * the report: findings in the order they were added, the pause note if there is one, and the
 * summary last. The small text helpers at the top are shared with the checks, which word their
 * messages with them.
 */
#include "ghgcheck/report.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>

#include "modelio/error.hpp"
#include "modelio/workspace_files.hpp"
#include "wording.hpp"

namespace ghgcheck {
namespace detail {

std::string quoted(std::string_view text) { return "\"" + modelio::printable(text) + "\""; }

// The plural is a bare "s", so the noun must be a regular one: 0 gives "0 errors", 1 gives "1
// error".
std::string counted(long n, std::string_view noun) {
  return std::to_string(n) + " " + std::string(noun) + (n == 1 ? "" : "s");
}

// Gives the fewest digits that read back as the same float, so 0.1f shows as "0.1" and not as its
// longer double value.
std::string shortest(float value) {
  std::array<char, 64> text{};
  const float size = std::fabs(value);
  // Fixed notation is kept to sizes that stay readable; zero is below 1e-6 and needs its own test.
  // Infinity and NaN fail both tests and take the general form.
  const bool plain = size < 1e15f && (size >= 1e-6f || std::fpclassify(value) == FP_ZERO);
  const auto [end, ec] = plain ? std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed)
                               : std::to_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc{} ? std::string(text.data(), end) : std::string("?");
}

// Rounds for reading, not for reading back: 0.123456 becomes "0.1235". From 1e4 up, %.4g would
// turn 12345.6 into "1.235e+04", so whole digits are printed instead: "12346".
std::string plain(double value) {
  char text[32];
  const double size = value < 0 ? -value : value;
  if (size >= 1e4 && size < 1e15)
    std::snprintf(text, sizeof text, "%.0f", value);
  else
    std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

}  // namespace detail

std::string_view scope_name(program_scope p) noexcept {
  switch (p) {
    case program_scope::ghgtally: return "ghgtally";
    case program_scope::fuelswap: return "fuelswap";
    case program_scope::ghguncertainty: return "ghguncertainty";
    // No single program to name: the result is the empty view.
    case program_scope::both: break;
  }
  return {};
}

namespace {

using detail::counted;

std::string shown_file(std::string_view file, std::string_view prefix) {
  // An absolute path does not depend on the directory given, so the prefix is left off.
  if (file.starts_with('/')) return modelio::printable(file);
  return modelio::printable(std::string(prefix) + std::string(file));
}

std::string shown_place(const location& where, std::string_view prefix) {
  return shown_file(where.file, prefix) + ":" + std::to_string(where.line) + ":" +
         std::to_string(where.column);
}

// "45 seconds", "395 seconds (6 min 35 s)", "3725 seconds (1 h 2 min 5 s)"
std::string duration(long seconds) {
  std::string text = counted(seconds, "second");
  if (seconds < 60) return text;
  const long hours = seconds / 3600;
  // The remainder keeps whole hours out of the minutes: 3725 / 60 is 62, which leaves 2 beside the
  // 1 h.
  const long minutes = seconds / 60 % 60;
  text += " (";
  if (hours > 0) text += std::to_string(hours) + " h ";
  text += std::to_string(minutes) + " min " + std::to_string(seconds % 60) + " s)";
  return text;
}

}  // namespace

namespace {

// What makes two findings one: their place, severity, program and message.
std::size_t key_hash(const finding& f) noexcept {
  std::size_t h = std::hash<std::string_view>{}(f.where.file);
  const auto mix = [&](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15u + (h << 6) + (h >> 2); };
  mix(std::hash<long>{}(f.where.line));
  mix(std::hash<int>{}(f.where.column));
  // Levels are reduced to error or not, just as same_key does; findings that compare equal must
  // hash equal, or add would miss the repeat.
  mix(f.level == severity::error ? 1u : 2u);
  mix(static_cast<std::size_t>(f.concerns));
  mix(std::hash<std::string_view>{}(f.message));
  return h;
}

// The code is not compared, so findings that differ in it alone count as one.
bool same_key(const finding& a, const finding& b) noexcept {
  return a.where.file == b.where.file && a.where.line == b.where.line && a.where.column == b.where.column &&
         (a.level == severity::error) == (b.level == severity::error) && a.concerns == b.concerns &&
         a.message == b.message;
}

}  // namespace

void report::add(finding f) {
  if (!checks_for(f.concerns)) return;
  // The findings kept are the keys: the set holds their hashes and places,
  // not a copy of their text (a file of a million findings held it twice).
  const std::size_t h = key_hash(f);
  const auto [first, last] = seen_.equal_range(h);
  // Different findings can share a hash, so each candidate is compared in full.
  for (auto it = first; it != last; ++it)
    if (same_key(findings_[it->second], f)) return;
  // The index is taken before the push, so it is the place the finding is about to get. Findings
  // must not be reordered or removed afterwards, or these indexes would point at the wrong ones.
  seen_.emplace(h, findings_.size());
  if (f.level == severity::error)
    ++errors_;
  else
    ++warnings_;
  findings_.push_back(std::move(f));
}

void report::accept(std::size_t i, std::string reason) {
  finding& f = findings_.at(i);
  // An empty reason is refused because format_finding takes it to mean not accepted; a second
  // acceptance would move the counts twice.
  if (f.level != severity::warning || !f.accepted_reason.empty() || reason.empty()) return;
  f.accepted_reason = std::move(reason);
  --warnings_;
  ++accepted_;
}

// Device and inode identify a file whatever name it was opened by.
void report::file_read(std::uint64_t device, std::uint64_t inode) { files_.emplace(device, inode); }

std::string format_finding(const finding& f, std::string_view prefix) {
  // Tested before the level, so an accepted warning is shown as a note, with its reason at the
  // end.
  const bool accepted = !f.accepted_reason.empty();
  std::string line = shown_place(f.where, prefix) +
                     (accepted                     ? ": note: "
                      : f.level == severity::error ? ": error: "
                                                   : ": warning: ");
  if (!f.code.empty()) line += "[" + f.code + "] ";
  line += modelio::printable(f.message);
  if (f.concerns != program_scope::both) line += " [" + std::string(scope_name(f.concerns)) + "]";
  if (accepted) line += " (accepted: " + modelio::printable(f.accepted_reason) + ")";
  return line;
}

std::string format_pause_note(const pause_estimate& p, std::string_view prefix) {
  const std::string complete =
      p.complete ? (p.at_least ? "at least " : "") + duration(*p.complete) : std::string();
  // A stop takes precedence: the pauses up to it come first, and the complete run's total follows
  // only if it is known.
  if (p.stop) {
    std::string note = "ghgcheck: note: fuelswap would pause " + duration(p.before_stop) +
                       " before it stops at " + shown_place(*p.stop, prefix);
    if (p.complete) note += "; a complete run pauses " + complete;
    return note;
  }
  if (!p.complete) return {};
  const long each = p.seconds_per_pause;
  return "ghgcheck: note: fuelswap will pause " + complete + " in all: " +
         std::to_string(modelio::pauses_after_count * each) + " after the count line, " +
         std::to_string(modelio::pauses_per_subproject * each) + " per sub-project and " +
         std::to_string(modelio::pauses_per_year * each) + " per year";
}

std::string format_summary(const report& r) {
  // The accepted count appears only when above zero, as in "0 errors, 2 warnings, 1 accepted, 7
  // files read, 3 sub-projects".
  return "ghgcheck: " + counted(r.errors(), "error") + ", " + counted(r.warnings(), "warning") + ", " +
         (r.accepted() > 0 ? std::to_string(r.accepted()) + " accepted, " : std::string()) + counted(static_cast<long>(r.files_read()), "file") + " read, " +
         (r.subprojects ? counted(*r.subprojects, "sub-project") : std::string("sub-project count unknown"));
}

std::string format_report(const report& r, std::string_view prefix) {
  std::string text;
  for (const finding& f : r.findings()) text += format_finding(f, prefix) + "\n";
  if (r.checks_for(program_scope::fuelswap)) {
    // The note is empty when neither a stop nor a total is known; the test avoids a blank line.
    if (const std::string note = format_pause_note(r.pauses, prefix); !note.empty()) text += note + "\n";
  }
  text += format_summary(r) + "\n";
  return text;
}

}  // namespace ghgcheck
