#pragma once
// Replacing a list of files all or none. Each file is written in full to a
// new temporary file beside it and then renamed over the old one, so a
// reader never sees half a file, and a link standing at the file's name is
// replaced rather than written through. Every file is written and every
// target checked before the first rename, and a rename that still fails puts
// back the files renamed before it (and so does an interruption between two
// renames, modelio/interruption.hpp). No temporary file is left, also when
// the run is interrupted; only a run killed outright (SIGKILL) leaves them,
// for remove_stale_temporaries. Nothing else in the folder is touched. A
// failure is a model_error naming the file:
//   Report/index.html: cannot replace the file: Is a directory
//   Report/stages.csv: cannot write: No space left on device

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace modelio {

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
  // (modelio/report_lock.hpp): the temporary is named ".NAME.part.PID.N",
  // which another run's remove_stale_temporaries leaves alone while this
  // process lives. Gives the file's number for write_to (0 for the first
  // file of the replacement, and so on).
  std::size_t begin_ahead(std::string_view target);
  // Appends to file `number`, which has not been ended.
  void write_to(std::size_t number, std::string_view bytes);

  // Ends every file still open, in order, checks every target, then renames
  // the temporaries over their targets in order.
  void put_in_place();

 private:
  struct file;

  std::vector<std::unique_ptr<file>> files_;
};

struct file_content {
  std::string_view path;
  std::string_view content;
};

// The whole replacement for contents at hand.
void replace_files(std::span<const file_content> files);

// Removes what a replacement of `targets` killed outright left beside them:
// its temporaries ".index.html.XXXXXX" (six letters or digits), and its
// temporaries begun ahead ".index.html.part.PID.N" and kept old files
// ".index.html.old.PID.N" whose process PID is gone. Only for a run
// that holds the folder's lock (modelio/report_lock.hpp), so that no other
// run's temporary is there to be taken for one. Gives the names removed, as
// paths beside the targets, in the order found.
std::vector<std::string> remove_stale_temporaries(std::span<const std::string_view> targets);

}  // namespace modelio
