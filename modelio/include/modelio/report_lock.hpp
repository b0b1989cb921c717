#pragma once
// Report/ used by one run at a time. ghgreport and ghguncertainty replace
// files there, and ghgreport reads ghguncertainty's: two runs at once could
// leave, or read, a pair made of one file of each. A run therefore holds an
// advisory lock (flock) on Report/.lock while it reads or replaces files
// there. A second run waits for it, with one console line saying so,
//    Waiting for another run (process 4711) to finish with Report
// and gives up after a while, as a model_error:
//    Report/.lock: held by another run (process 4711) for more than 60 s; try again when it has ended
// The lock file stays when the run ends (the lock itself goes with the
// process, however it ends): removing it would let two runs lock two files.
//
// Holding the lock, a run removes what an earlier run of its own, killed
// outright, left beside its target files (modelio::remove_stale_temporaries),
// and says so in one console line:
//    Removed 2 files left in Report by a run that was stopped: .index.html.Ab12Cd, .stages.csv.old.4711.0

#include <chrono>
#include <functional>
#include <span>
#include <string_view>

#include "modelio/console.hpp"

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
  friend folder_lock lock_file(std::string_view path, const std::function<void(long holder)>& on_wait,
                               std::chrono::milliseconds patience);
  int fd_ = -1;
};

// Locks the file `path` (made when missing), waiting while another process
// holds it: `on_wait` is called once, with the holder's process number (0
// when it cannot be told), when the lock is not free at once. A wait longer
// than `patience`, or a lock file that cannot be opened, is a model_error
// naming the file.
folder_lock lock_file(std::string_view path, const std::function<void(long holder)>& on_wait,
                      std::chrono::milliseconds patience);

// Makes Report/ when missing, takes its lock and removes the stale
// temporaries of `targets`, with the console lines above; `directory` names
// the working directory in them as the user gave it.
folder_lock hold_report_folder(console& out, std::string_view directory, std::span<const std::string_view> targets,
                               std::chrono::milliseconds patience = report_lock_patience);

}  // namespace modelio
