#pragma once
// The names a replacement gives its files and the journal it writes before
// its first rename. Internal to modelio.
//
// Beside a target "Report/stages.csv" (PROGRAM the program's name, PID its
// process, RANDOM sixteen random hexadecimal digits):
//   Report/.stages.csv.PROGRAM-PID-RANDOM.new   the new file being written
//   Report/.stages.csv.PROGRAM-PID-RANDOM.old   a second name of the old file
// and in the folder of the set's first target
//   Report/.PROGRAM-PID-RANDOM.journal
// one line per file ("file", then target, new file, old file's second name,
// whether there was an old file, the new file's device and inode, separated
// by tabs; "%", tab and line feed in a name written %25, %09, %0A), then
// "committed" once every target is new.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace modelio::detail {

// The program named in this process's temporaries ("ghgmodel" until
// set_replacement_owner names one) and the working directory as the user
// gave it, for the names in messages.
std::string_view temporary_owner() noexcept;
std::string shown(std::string_view path);

// "PROGRAM-PID-RANDOM", new each time.
std::string new_mark();

// "dir/name" -> "dir/.name" + suffix
std::string hidden_beside(std::string_view target, std::string_view suffix);

// The folder of a path ("." for a bare name) and its last name.
std::string folder_of(std::string_view path);
std::string_view leaf_of(std::string_view path) noexcept;

// For a name in a folder: the process number in it when it is a temporary
// (".new" or ".old") of target name `leaf`, or, for an empty `leaf`, of any
// target.
std::optional<long> temporary_process(std::string_view name, std::string_view leaf) noexcept;
// The process number of a journal's name ".PROGRAM-PID-RANDOM.journal".
std::optional<long> journal_process(std::string_view name) noexcept;

// Whether the process that made a temporary or a journal has ended (the
// system says there is no such process; one it may not signal still lives).
bool process_gone(long pid) noexcept;

struct journal_entry {
  std::string target;
  std::string temporary;
  std::string kept;
  bool had_old = false;
  dev_t device = 0;
  ino_t inode = 0;
};

struct journal {
  std::vector<journal_entry> entries;
  bool committed = false;
};

std::string journal_text(const std::vector<journal_entry>& entries);
// Whole lines only; none for a file that is not such a journal, or names
// whose new and old files are not of the forms above.
std::optional<journal> parse_journal(std::string_view text);

}  // namespace modelio::detail
