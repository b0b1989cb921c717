#pragma once
// The state of a replacement of files under way, shared between the code
// that replaces them, the signal handler and the next run that finds a set
// a killed run left unfinished. Internal to modelio.
//
// A set goes through its phases in one direction:
//   writing       the temporaries are written (and the old files given a
//                 second name, a hard link): nothing is at a target yet;
//   renaming      the journal is on disk and the temporaries are being
//                 renamed over their targets, one after the other;
//   committed     every target is new; the journal says so ("committed");
//                 what is left is removing the old files' second names;
//   rolling_back  a rename failed or the run was stopped while renaming:
//                 every target renamed over gets its old file back.
// The move from renaming to committed or to rolling_back is one atomic
// exchange, so the run and its signal handler never take both ways, and the
// word "committed" is written to the journal only after that exchange went
// to committed: a run killed outright is rolled back by the next run unless
// its journal says committed, and completed if it does.

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace modelio::detail {

inline constexpr std::size_t name_room = 4096;

// One file of a set, its names in fixed room so that the handler can read
// them. Filled before it is linked into its set; `kept` is filled once,
// before `kept_ready` is set.
struct set_member {
  char target[name_room] = {};
  char shown[name_room] = {};      // the target as the user names it
  char temporary[name_room] = {};  // the new file, until it is renamed
  char kept[name_room] = {};       // the old file's second name, "" for none
  char shown_kept[name_room] = {};
  std::atomic<bool> kept_ready{false};
  bool had_old = false;
  dev_t device = 0;  // of the new file
  ino_t inode = 0;
  std::atomic<set_member*> next{nullptr};
};

enum set_phase : int {
  writing = 0,
  renaming = 1,
  committed = 2,
  rolling_back = 3
};

struct replacement_set {
  std::atomic<int> phase{writing};
  // The thread that renames, and whether a rename of it is under way: a
  // handler that runs on another thread (ghguncertainty's progress bar)
  // waits for that rename to end before it rolls back, and the renaming
  // thread starts no rename once the handler has taken the set.
  std::atomic<long> renamer{0};
  std::atomic<int> rename_under_way{0};
  std::atomic<set_member*> first{nullptr};
  char journal[name_room] = {};  // "" until it is made
  std::atomic<bool> journal_made{false};
  std::atomic<bool> commit_written{false};

  // Owned here; the handler only follows `first` and `next`.
  std::vector<std::unique_ptr<set_member>> members;
  set_member* last = nullptr;
};

// Writes to standard error from a signal handler: whole, through EINTR,
// silent when the write fails (nothing more can be said then).
void put_on_stderr(const char* text, std::size_t length) noexcept;
void put_on_stderr(const char* text) noexcept;

// Copies `text` into fixed room; false when it does not fit.
bool copy_name(char (&room)[name_room], std::string_view text) noexcept;

// Registers a set for the handler (a full table of sets leaves it to the
// journal alone) and takes it off again.
void register_set(replacement_set* set) noexcept;
void unregister_set(replacement_set* set) noexcept;

// The handler's part: every registered set put back (or completed, when it
// is committed), its temporaries and the old files' second names removed,
// with a line on standard error for each target left new, begun with
// `program` ("ghgreport").
void settle_sets_on_interruption(const char* program, std::size_t program_length) noexcept;

// Puts one target back as it was before its set: gives 0, or the errno of
// the step that failed (the old file then stays under its second name).
// Signal-safe.
int put_back(const char* target, const char* temporary, const char* kept, bool had_old, dev_t device,
             ino_t inode) noexcept;

// Appends "committed" to the journal; 0 or the errno. Signal-safe.
int write_commit(const char* journal) noexcept;

}  // namespace modelio::detail
