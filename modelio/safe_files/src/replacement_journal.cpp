// The names of a replacement's files, its journal, and what the next run
// does with what a run killed outright left: an unfinished set completed or
// rolled back, the temporaries of ended processes removed.

#include "replacement_journal.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <charconv>
#include <string>

#include "modelio/error.hpp"
#include "modelio/file_system.hpp"
#include "modelio/console.hpp"
#include "modelio/workspace_names.hpp"
#include "modelio/replace_files.hpp"
#include "modelio/whole_file.hpp"
#include "modelio/replacement_set.hpp"

namespace modelio {
namespace detail {
namespace {

// The programs of the system, and the Python package's "ghgmodel": only
// their temporaries are taken for temporaries.
constexpr std::array<std::string_view, 6> owners{"ghgtally", "fuelswap", "ghgcheck",
                                                 "ghgreport", "ghguncertainty", "ghgmodel"};
// The length of RANDOM in a mark. new_mark fills half as many bytes and writes two digits for
// each, so the number must stay even. Names are recognised by this exact length, so files marked
// with another one would be left lying.
constexpr std::size_t random_digits = 16;
// parse_journal wants this line letter for letter. If it changes, recover_replacements passes over
// the journals that carry the former text.
constexpr std::string_view journal_header = "ghgmodel replacement journal 1";
constexpr std::string_view journal_suffix = ".journal";

// Both strings are replaced by set_replacement_owner without a lock, so that call belongs before
// other threads make marks or messages.
std::string owner_name = "ghgmodel";
std::string owner_directory;

bool all_digits(std::string_view t) noexcept {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Lower case only, as new_mark writes it; a digit more or less is refused as well.
bool all_hex(std::string_view t) noexcept {
  return t.size() == random_digits &&
         std::all_of(t.begin(), t.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// "PROGRAM-PID-RANDOM" at the end of `text`, after a "." (or at its start
// when `whole`): the process number, and `text` cut before the mark.
std::optional<long> mark_at_end(std::string_view& text, bool whole) noexcept {
  // The mark is read from the end because a target's name may hold dots and dashes itself: with
  // `whole` false, ".stages.csv.ghgtally-4711-0123456789abcdef" gives 4711 and leaves
  // ".stages.csv". `text` may be cut even when the answer is none, so a caller passes a view it
  // can spare.
  if (text.size() < random_digits + 1 || !all_hex(text.substr(text.size() - random_digits))) return std::nullopt;
  text.remove_suffix(random_digits);
  if (!text.ends_with('-')) return std::nullopt;
  text.remove_suffix(1);
  const auto dash = text.rfind('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view digits = text.substr(dash + 1);
  // At most nine digits fit a long and a pid_t, so the conversion below cannot overflow and its
  // result needs no check.
  if (!all_digits(digits) || digits.size() > 9) return std::nullopt;
  long pid = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  text = text.substr(0, dash);
  for (const std::string_view owner : owners) {
    if (!text.ends_with(owner)) continue;
    std::string_view before = text.substr(0, text.size() - owner.size());
    // The dot keeps a longer word that merely ends in a program's name, such as "myfuelswap", from
    // passing as that program's. A journal has nothing but its leading dot before the name.
    if (whole ? before != "." : !before.ends_with('.')) continue;
    if (!whole) before.remove_suffix(1);
    text = before;
    // Zero is no single process: kill would take it for the caller's whole process group.
    return pid > 0 ? std::optional<long>(pid) : std::nullopt;
  }
  return std::nullopt;
}

// Tab and line feed separate the journal's fields and lines, so neither may appear raw in a name.
// "%" is escaped too, or a name that really contains "%09" would come back with a tab; it is
// written "%2509".
std::string escaped(std::string_view name) {
  std::string out;
  for (const char c : name) {
    if (c == '%') out += "%25";
    else if (c == '\t') out += "%09";
    else if (c == '\n') out += "%0A";
    else out += c;
  }
  return out;
}

std::optional<std::string> unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // At the end of the text this is shorter than two characters and matches no code, so a cut
    // escape is refused. Lower case "%0a" is refused too, since escaped never writes it.
    const std::string_view code = text.substr(i + 1, 2);
    if (code == "25") out += '%';
    else if (code == "09") out += '\t';
    else if (code == "0A") out += '\n';
    else return std::nullopt;
    // Together with the loop's own step this passes the three characters of the escape.
    i += 2;
  }
  return out;
}

template <typename T>
std::optional<T> number(std::string_view t) {
  T value{};
  const auto r = std::from_chars(t.data(), t.data() + t.size(), value);
  // The whole text must be the number: "12x", an empty field and a value too large for T all give
  // none.
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
  return value;
}

// Empty pieces are kept and the result has at least one part: "a\tb\t" by tab gives "a", "b" and
// "". parse_journal counts on this for an empty `kept` field and for its pop_back. The views point
// into `line`, which must outlive them.
std::vector<std::string_view> split(std::string_view line, char by) {
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  while (true) {
    const std::size_t cut = line.find(by, at);
    parts.push_back(line.substr(at, cut == std::string_view::npos ? std::string_view::npos : cut - at));
    if (cut == std::string_view::npos) return parts;
    at = cut + 1;
  }
}

// A name beside `target` of the form given by this system.
bool beside_as_temporary(const std::string& name, const std::string& target) {
  return folder_of(name) == folder_of(target) && temporary_process(leaf_of(name), leaf_of(target)).has_value();
}

// A folder that cannot be opened gives no names, so the callers simply find nothing to do there.
// The list is a snapshot: files renamed or removed later do not disturb a loop over it.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  // readdir promises no order; sorting makes the messages come out the same each time.
  std::sort(names.begin(), names.end());
  return names;
}

// For "." the bare name is returned, the spelling hidden_beside gives for a target without a
// folder. remove_stale_temporaries compares such paths as text, so the two must agree.
std::string in_folder(const std::string& folder, std::string_view name) {
  return folder == "." ? std::string(name) : folder + "/" + std::string(name);
}

// lstat looks at the name itself, so a symbolic link is not a regular file here, whatever it
// points to.
bool regular_file(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<journal> read_journal(const std::string& path) {
  if (!regular_file(path)) return std::nullopt;
  constexpr std::size_t largest_journal = std::size_t{16} << 20;
  const whole_file f = read_whole_file(path, largest_journal);
  if (!f.present || !f.problem.empty()) return std::nullopt;
  return parse_journal(f.text);
}

// True for an empty file or a proper beginning of the header line, at most the header without its
// line feed. With the line feed there, parse_journal accepts the file, and anything else is not
// known to be a journal and stays.
bool cut_short_before_any_file(const std::string& path) {
  if (!regular_file(path)) return false;
  const whole_file f = read_whole_file(path, journal_header.size() + 1);
  const std::string whole = std::string(journal_header) + "\n";
  return f.present && f.problem.empty() && f.text.size() < whole.size() && whole.starts_with(f.text);
}

std::string listed(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
  return text;
}

}  // namespace

// The view is good only until set_replacement_owner assigns a new name.
std::string_view temporary_owner() noexcept { return owner_name; }

std::string shown(std::string_view path) { return in_workspace(owner_directory, path); }

// Eight random bytes become the sixteen digits. The process number in the middle is what later
// lets process_gone tell whether the maker still runs.
std::string new_mark() {
  std::array<unsigned char, random_digits / 2> bytes{};
  std::size_t got = 0;
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the rest is
  // asked for until the array is full.
  while (got < bytes.size()) {
    const ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  if (got < bytes.size()) {
    // No random source: the clock and a count still make a name no one
    // else takes (the file is made with O_EXCL in any case).
    static std::atomic<unsigned> count{0};
    // The count goes into the top sixteen bits, so two marks made within one tick of the clock
    // still differ.
    auto mixed = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                 (static_cast<unsigned long long>(count++) << 48);
    // Each step takes the lowest byte and rotates the value by eight bits, so the eight bytes use
    // all 64 bits once. Bytes getrandom did deliver are overwritten.
    for (unsigned char& b : bytes) {
      b = static_cast<unsigned char>(mixed);
      mixed = (mixed >> 8) | (mixed << 56);
    }
  }
  constexpr char hex[] = "0123456789abcdef";
  std::string mark = owner_name + "-" + std::to_string(::getpid()) + "-";
  for (const unsigned char b : bytes) {
    mark += hex[b >> 4];
    mark += hex[b & 15];
  }
  return mark;
}

// The suffix is added as it is, so its own leading dot must come with it: "Report/stages.csv" and
// ".M.new" give "Report/.stages.csv.M.new". The result stays in the target's folder, hence on the
// same file system, where rename can replace the target in one step.
std::string hidden_beside(std::string_view target, std::string_view suffix) {
  const auto slash = target.rfind('/');
  const std::size_t cut = slash == std::string_view::npos ? 0 : slash + 1;
  std::string name(target.substr(0, cut));
  name += ".";
  name += target.substr(cut);
  name += suffix;
  return name;
}

// "Report/a.csv" gives "Report", "a.csv" gives "." and "/a.csv" gives "/", so the result is never
// empty for a file's path and can be opened as a folder.
std::string folder_of(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

std::string_view leaf_of(std::string_view path) noexcept {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::optional<long> temporary_process(std::string_view name, std::string_view leaf) noexcept {
  if (!name.ends_with(".new") && !name.ends_with(".old")) return std::nullopt;
  name.remove_suffix(4);
  const std::optional<long> pid = mark_at_end(name, false);
  // What is left must be a dot and at least one character of the target's name; the dot is dropped
  // before the comparison with `leaf`.
  if (!pid || name.size() < 2 || name.front() != '.') return std::nullopt;
  if (!leaf.empty() && name.substr(1) != leaf) return std::nullopt;
  return pid;
}

std::optional<long> journal_process(std::string_view name) noexcept {
  if (!name.ends_with(journal_suffix)) return std::nullopt;
  name.remove_suffix(journal_suffix.size());
  return mark_at_end(name, true);
}

bool process_gone(long pid) noexcept {
  // Signal 0 is never delivered, it only asks whether the process exists. Any error but ESRCH
  // counts as alive, so in doubt its files are left alone. A number the system has since given to
  // another process also counts as alive.
  return pid > 0 && file_system.kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Seven fields a line, in the order parse_journal reads them. The "committed" line is not written
// here; without it a journal means that the set must be rolled back.
std::string journal_text(const std::vector<journal_entry>& entries) {
  std::string text(journal_header);
  text += '\n';
  for (const journal_entry& e : entries) {
    text += "file\t" + escaped(e.target) + "\t" + escaped(e.temporary) + "\t" + escaped(e.kept) + "\t" +
            (e.had_old ? "1" : "0") + "\t" + std::to_string(e.device) + "\t" + std::to_string(e.inode) + "\n";
  }
  return text;
}

// One whole line that does not fit refuses the entire journal, since acting on part of a set would
// leave it half old and half new. A last line without its line feed is dropped, so a half-written
// "committed" does not count as one.
std::optional<journal> parse_journal(std::string_view text) {
  journal j;
  std::vector<std::string_view> lines = split(text, '\n');
  lines.pop_back();  // what follows the last line feed: a line cut short, or nothing
  if (lines.empty() || lines.front() != journal_header) return std::nullopt;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i] == "committed") {
      j.committed = true;
      continue;
    }
    const std::vector<std::string_view> f = split(lines[i], '\t');
    // Escaped names hold no tab, so a proper line always splits into seven; an empty `kept` still
    // counts as a field.
    if (f.size() != 7 || f[0] != "file") return std::nullopt;
    journal_entry e;
    const auto target = unescaped(f[1]);
    const auto temporary = unescaped(f[2]);
    const auto kept = unescaped(f[3]);
    const auto device = number<dev_t>(f[5]);
    const auto inode = number<ino_t>(f[6]);
    if (!target || !temporary || !kept || !device || !inode || (f[4] != "0" && f[4] != "1")) return std::nullopt;
    e.target = *target;
    e.temporary = *temporary;
    e.kept = *kept;
    e.had_old = f[4] == "1";
    e.device = *device;
    e.inode = *inode;
    // Nothing but the set's own files is ever removed or renamed.
    if (!beside_as_temporary(e.temporary, e.target) || (!e.kept.empty() && !beside_as_temporary(e.kept, e.target)))
      return std::nullopt;
    j.entries.push_back(std::move(e));
  }
  return j;
}

}  // namespace detail

// The program should be one of `owners`: mark_at_end knows no others, so temporaries and journals
// under another name would not be recognised by a later run.
void set_replacement_owner(std::string_view program, std::string_view directory) {
  detail::owner_name = std::string(program);
  detail::owner_directory = std::string(directory);
}

std::vector<std::string> recover_replacements(std::string_view folder_name) {
  using namespace detail;
  const std::string folder(folder_name);
  std::vector<std::string> lines;
  // The names were read before the loop, so a journal renamed to this process's name below is not
  // met again.
  for (const std::string& name : names_in(folder)) {
    const std::optional<long> pid = journal_process(name);
    if (!pid || !process_gone(*pid)) continue;
    const std::string path = in_folder(folder, name);
    // Read before it is taken over, so a file that is no journal keeps its name.
    const std::optional<journal> j = read_journal(path);
    if (!j) {
      // Killed while it wrote the first line: no file was renamed yet, and
      // the journal names none.
      if (cut_short_before_any_file(path)) (void)file_system.unlink(path.c_str());
      continue;
    }
    // Taken over under a name of this process, so that no second run that
    // finds it at the same time settles it too.
    const std::string mine = in_folder(folder, "." + new_mark() + std::string(journal_suffix));
    // Of two runs that try this, the second finds the old name gone and moves on. The new name is
    // again a journal's, so if this run is killed too, a later one can still settle the set.
    if (file_system.rename(path.c_str(), mine.c_str()) != 0) continue;
    std::vector<std::string> targets;
    for (const journal_entry& e : j->entries) targets.push_back(shown(e.target));
    const std::string which = std::to_string(j->entries.size()) + (j->entries.size() == 1 ? " file" : " files") +
                              " that a run stopped outright (process " + std::to_string(*pid) + ") had begun";
    if (j->committed) {
      for (const journal_entry& e : j->entries) {
        // Every target is already new, so the old files' second names are no longer needed. The
        // journal goes last: killed before that, the next run repeats these removals, which do no
        // harm when the names are gone.
        if (!e.kept.empty()) (void)file_system.unlink(e.kept.c_str());
        (void)file_system.unlink(e.temporary.c_str());
      }
      (void)file_system.unlink(mine.c_str());
      lines.push_back("Completed the replacement of " + which + ": " + listed(targets) +
                      (targets.size() == 1 ? " is new" : " are new"));
      continue;
    }
    std::vector<std::string> left_new;
    std::vector<std::string> as_they_were;
    for (const journal_entry& e : j->entries) {
      // The result is 0 when the target is as it was, otherwise an error number for the message.
      // One failure does not stop the loop; the other files are still put back.
      const int failure = put_back(e.target.c_str(), e.temporary.c_str(), e.kept.c_str(), e.had_old, e.device, e.inode);
      if (failure == 0) {
        as_they_were.push_back(shown(e.target));
      } else {
        left_new.push_back(shown(e.target) +
                           (e.kept.empty() ? std::string(" (its old file could not be kept)")
                                           : " (its old file is " + shown(e.kept) + ": " + system_reason(failure) + ")"));
      }
    }
    // The journal is dropped only when every file went back. Otherwise it stays under this
    // process's number, and a run after this one has ended tries again.
    if (left_new.empty()) {
      (void)file_system.unlink(mine.c_str());
      lines.push_back("Rolled back the replacement of " + which + ": " + listed(as_they_were) +
                      (as_they_were.size() == 1 ? " is as it was" : " are as they were"));
    } else {
      lines.push_back("Could not roll back the replacement of " + which + ": left new: " + listed(left_new) +
                      "; as they were: " + (as_they_were.empty() ? std::string("none") : listed(as_they_were)));
    }
  }
  return lines;
}

// Call it after recover_replacements, as hold_report_folder does, so that sets which can be
// settled no longer need their files.
std::vector<std::string> remove_stale_temporaries(std::span<const std::string_view> targets) {
  using namespace detail;
  std::vector<std::string> removed;
  for (const std::string_view target : targets) {
    const std::string folder = folder_of(target);
    const std::vector<std::string> names = names_in(folder);
    // The old files named by a journal still there are what it would put back.
    std::vector<std::string> held;
    // Journals of living processes count as well: one whose rollback just failed now bears this
    // process's number, and its old files must not be lost.
    for (const std::string& name : names) {
      if (!journal_process(name)) continue;
      if (const auto j = read_journal(in_folder(folder, name)))
        for (const journal_entry& e : j->entries) held.push_back(e.kept);
    }
    for (const std::string& name : names) {
      // Only temporaries of this very target are considered; those beside other files in the
      // folder stay, even when their process has ended.
      const std::optional<long> pid = temporary_process(name, leaf_of(target));
      if (!pid || !process_gone(*pid)) continue;
      std::string path = in_folder(folder, name);
      if (std::find(held.begin(), held.end(), path) != held.end()) continue;
      // A link or folder that bears such a name is left, and only what was really removed is
      // reported.
      if (regular_file(path) && file_system.unlink(path.c_str()) == 0) removed.push_back(std::move(path));
    }
  }
  return removed;
}

}  // namespace modelio
