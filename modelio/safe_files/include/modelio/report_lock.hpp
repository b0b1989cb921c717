#pragma once
// Report/ used by one run at a time. ghgreport and ghguncertainty replace
// files there, and ghgreport reads ghguncertainty's: two runs at once could
// leave, or read, a pair made of one file of each. A run therefore holds an
// advisory lock (flock) on Report/.lock while it reads or replaces files
// there. A second run waits for it, with one console line saying so,
//    Waiting for another run (process 4711) to finish with Report
// and gives up after a while, as a model_error:
//    Report/.lock: held by another run (process 4711) for more than 60 s; try again when it has ended
// The holder is the process the system names for the lock (/proc/locks):
// "another run" when it is the one whose number the file holds, "another
// process (process 812)" when it is not a run of this system (then the
// number in the file is an earlier run's, and not named). The lock file
// stays when the run ends (the lock itself goes with the process, however
// it ends): removing it would let two runs lock two files.
//
// The lock file is never data: a run refuses it, before it changes
// anything, when it is a symbolic link, has another name (a hard link), or
// is a file some program reads or writes (a production file linked to it, a
// file list that names it):
//    Report/.lock: the lock file has another name (a hard link to it): it must be a file of its own (remove it and run again); nothing has been changed
//
// Holding the lock, a run settles a replacement of files that a run killed
// outright left unfinished (modelio::recover_replacements), then removes
// what an earlier run killed outright left beside its target files
// (modelio::remove_stale_temporaries), and says so in console lines:
//    Rolled back the replacement of 3 files that a run stopped outright (process 4711) had begun: Report/stages.csv, ... are as they were
//    Removed 2 files left in Report by a run that was stopped: .index.html.ghgreport-4711-3f09c2a1d4b5e687.new, ...

#include <chrono>
#include <functional>
#include <span>
#include <string_view>

#include "modelio/console.hpp"
#include "modelio/output_clashes.hpp"

namespace modelio {

inline constexpr std::chrono::milliseconds report_lock_patience{60'000};

class folder_lock {
 public:
  folder_lock() = default;
  folder_lock(folder_lock&& other) noexcept;
  folder_lock& operator=(folder_lock&& other) noexcept;
  folder_lock(const folder_lock&) = delete;
  folder_lock& operator=(const folder_lock&) = delete;
  ~folder_lock();  // gives the lock back

  bool held() const noexcept { return fd_ >= 0; }

 private:
  friend folder_lock lock_file(std::string_view path, const std::function<void(std::string_view holder)>& on_wait,
                               std::chrono::milliseconds patience, const run_files& files);
  int fd_ = -1;
};

// Locks the file `path` (made when missing), waiting while another process
// holds it: `on_wait` is called once, with the holder in words ("another
// run (process 4711)"), when the lock is not free at once. A wait longer
// than `patience`, a lock file that cannot be opened, or one that is a
// link, has another name or is one of `files`, is a model_error naming the
// file; the file is checked before anything is written into it.
folder_lock lock_file(std::string_view path, const std::function<void(std::string_view holder)>& on_wait,
                      std::chrono::milliseconds patience, const run_files& files = {});

// The same checks of a lock file that is there, without taking the lock
// (and without making it), for a run to find a lock it could not use
// before it does any work.
void check_lock_file(std::string_view path, const run_files& files);
// Checks Report/'s lock so against every file of the working directory
// (modelio::workspace_files_quietly).
void check_report_lock();

// Makes Report/ when missing, takes its lock, settles what a run killed
// outright left unfinished and removes the stale temporaries of `targets`,
// with the console lines above; `directory` names the working directory in
// them as the user gave it.
folder_lock hold_report_folder(console& out, std::string_view directory, std::span<const std::string_view> targets,
                               std::chrono::milliseconds patience = report_lock_patience);

// For a run of any program as it starts: when Report/ holds a journal of an
// unfinished replacement and its lock is free at once, settles it, and so
// a journal in Processing/ (the Python package's replacements of the
// hand-written files), with a line on standard error for each set
// ("PROGRAM: Rolled back ..."). Changes nothing otherwise.
void recover_unfinished_replacements(std::string_view program);

}  // namespace modelio
