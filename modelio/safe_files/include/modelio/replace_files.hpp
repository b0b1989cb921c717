#pragma once
// Replacing a list of files all or none. Each file is written in full to a
// new temporary file beside it and then renamed over the old one, so a
// reader never sees half a file, and a link standing at the file's name is
// replaced rather than written through. Every file is written and every
// target checked before the first rename; each old file then gets a second
// name (a hard link) and the set a journal, and only then are the
// temporaries renamed over their targets, one after the other. Once the
// last is renamed the set is new (the journal says "committed") and the
// second names go; before that, a rename that fails, or an interruption
// (modelio/interruption.hpp), puts every old file back. A run killed
// outright (SIGKILL), which no handler sees, leaves the journal: the next
// run completes the set or rolls it back (recover_replacements). Where an
// operating-system failure keeps an old file from being put back, the
// message names every file left new and every one as it was. No temporary
// file is left; nothing else in the folder is touched.
//
// The names, for "Report/stages.csv" (PROGRAM-PID-RANDOM: the program, its
// process number and sixteen random hexadecimal digits, new for each file):
//   Report/.stages.csv.ghgreport-4711-3f09c2a1d4b5e687.new   the new file
//   Report/.stages.csv.ghgreport-4711-9b1e0d2c3a4f5867.old   the old one's second name
//   Report/.ghgreport-4711-0a1b2c3d4e5f6789.journal          in the first target's folder
// A user's file cannot be taken for one of these by chance, and only names
// of this form are ever removed.
//
// A failure is a model_error naming the file:
//   Report/index.html: cannot replace the file: Is a directory
//   Report/stages.csv: cannot write: No space left on device

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace modelio {

namespace detail {
struct replacement_set;
}

// The program named in this process's temporaries (until then "ghgmodel",
// the Python package's) and the working directory as the user gave it, for
// the names in messages (modelio::in_workspace). run_program sets both.
void set_replacement_owner(std::string_view program, std::string_view directory);

// Makes the folder unless it is there already; a failure reads
//   Report: cannot make the <what>: something that is not a folder has its name
void make_folder(std::string_view path, std::string_view what);

// The files of one replacement, written one after the other (or, begun
// ahead, side by side) and then put in place together. The destructor
// removes every temporary not put in place. Not for two threads at once.
class file_replacement {
 public:
  file_replacement();
  file_replacement(const file_replacement&) = delete;
  file_replacement& operator=(const file_replacement&) = delete;
  ~file_replacement();

  // Ends the last file begun, unless it was begun ahead (written out and
  // closed: a failure at close is a failure too), and starts the next, a new
  // temporary beside `target`.
  void begin(std::string_view target);
  // Appends to the file begun last; written out in large pieces.
  void write(std::string_view bytes);

  // Starts the next file, leaving those begun before open, for a run that
  // writes while it still computes and does not yet hold the folder's lock
  // (modelio/report_lock.hpp): its temporary names this process, and
  // another run's remove_stale_temporaries leaves it alone while this
  // process lives. Gives the file's number for write_to (0 for the first
  // file of the replacement, and so on).
  std::size_t begin_ahead(std::string_view target);
  // Appends to file `number`, which has not been ended.
  void write_to(std::size_t number, std::string_view bytes);

  // Ends every file still open, in order, checks every target, keeps the
  // old files and writes the journal, then renames the temporaries over
  // their targets in order.
  void put_in_place();

 private:
  struct file;
  file& add(std::string_view target, bool ahead);
  void write_journal();

  std::unique_ptr<detail::replacement_set> set_;  // what the signal handler reads
  std::vector<std::unique_ptr<file>> files_;
};

struct file_content {
  std::string_view path;
  std::string_view content;
};

// The whole replacement for contents at hand.
void replace_files(std::span<const file_content> files);

// Settles every set that a run killed outright left unfinished in `folder`
// (its journal there, its process gone): a set whose journal says
// committed is completed (the old files' second names removed), any other
// rolled back (every target renamed over gets its old file back, every
// temporary goes). Gives one line for each, naming the files as the user
// names them:
//   Rolled back the replacement of 3 files that a run stopped outright (process 4711) had begun:
//   ws/Report/stages.csv, ws/Report/metrics.csv, ws/Report/index.html are as they were
//   Completed the replacement of 3 files that a run stopped outright (process 4711) had begun: ... are new
// A set that cannot be put back ("Could not roll back ...: left new: ...;
// as they were: ...") keeps its journal for the next run. For a run that
// holds the folder's lock (modelio/report_lock.hpp), so that nothing reads
// the files meanwhile.
std::vector<std::string> recover_replacements(std::string_view folder);

// Removes what a replacement of `targets` killed outright left beside them:
// its new files and old files' second names (the forms above) whose
// process is gone, and only regular files, not a link of such a name; an
// old file that a journal still names is kept for it. Only for a run that
// holds the folder's lock, after recover_replacements. Gives the names
// removed, as paths beside the targets, in the order found.
std::vector<std::string> remove_stale_temporaries(std::span<const std::string_view> targets);

}  // namespace modelio
