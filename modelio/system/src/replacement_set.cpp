// A replacement under way as the signal handler sees it, and the steps that
// put a target back or finish a set, written for the handler: no memory
// taken, only calls that are safe in a signal handler.

#include "modelio/replacement_set.hpp"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>

#include "modelio/file_system.hpp"

namespace modelio::detail {
namespace {

constexpr int set_slots = 8;
std::atomic<replacement_set*> sets[set_slots];

void remove_quietly(const char* path) noexcept {
  if (path[0] != '\0') (void)file_system.unlink(path);
}

// The second name of the old file, once it is known.
const char* kept_of(const set_member& m) noexcept { return m.kept_ready.load() ? m.kept : ""; }

// Rolls the set back; a target that cannot be put back gets a line, and so
// do, after them, those that are as they were.
void roll_back(replacement_set& s, const char* program, std::size_t program_length) noexcept {
  bool all_back = true;
  for (set_member* m = s.first.load(); m != nullptr; m = m->next.load()) {
    const char* kept = kept_of(*m);
    if (put_back(m->target, m->temporary, kept, m->had_old, m->device, m->inode) == 0) continue;
    all_back = false;
    put_on_stderr(program, program_length);
    put_on_stderr(": ");
    put_on_stderr(m->shown);
    put_on_stderr(": left new: its old file could not be put back");
    if (kept[0] != '\0') {
      put_on_stderr(" (kept as ");
      put_on_stderr(m->shown_kept);
      put_on_stderr(")");
    }
    put_on_stderr("\n");
  }
  if (all_back) {
    if (s.journal_made.load()) remove_quietly(s.journal);
    return;
  }
  // The journal stays: the next run tries again.
  put_on_stderr(program, program_length);
  put_on_stderr(": the other files are as they were:");
  bool first = true;
  for (set_member* m = s.first.load(); m != nullptr; m = m->next.load()) {
    struct stat now {};
    if (::lstat(m->target, &now) == 0 && now.st_dev == m->device && now.st_ino == m->inode) continue;
    put_on_stderr(first ? " " : ", ");
    put_on_stderr(m->shown);
    first = false;
  }
  put_on_stderr(first ? " none\n" : "\n");
}

void finish_committed(replacement_set& s) noexcept {
  if (!s.commit_written.load() && s.journal_made.load()) (void)write_commit(s.journal);
  for (set_member* m = s.first.load(); m != nullptr; m = m->next.load()) {
    remove_quietly(kept_of(*m));
    remove_quietly(m->temporary);
  }
  if (s.journal_made.load()) remove_quietly(s.journal);
}

void abandon(replacement_set& s) noexcept {
  for (set_member* m = s.first.load(); m != nullptr; m = m->next.load()) {
    remove_quietly(m->temporary);
    remove_quietly(kept_of(*m));
  }
  if (s.journal_made.load()) remove_quietly(s.journal);
}

}  // namespace

void put_on_stderr(const char* text, std::size_t length) noexcept {
  while (length > 0) {
    const ssize_t n = ::write(2, text, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text += n;
    length -= static_cast<std::size_t>(n);
  }
}

void put_on_stderr(const char* text) noexcept {
  std::size_t n = 0;
  while (text[n] != '\0') ++n;
  put_on_stderr(text, n);
}

bool copy_name(char (&room)[name_room], std::string_view text) noexcept {
  if (text.size() >= name_room || text.find('\0') != std::string_view::npos) return false;
  text.copy(room, text.size());
  room[text.size()] = '\0';
  return true;
}

void register_set(replacement_set* set) noexcept {
  for (std::atomic<replacement_set*>& slot : sets) {
    replacement_set* free = nullptr;
    if (slot.compare_exchange_strong(free, set)) return;
  }
}

void unregister_set(replacement_set* set) noexcept {
  for (std::atomic<replacement_set*>& slot : sets) {
    replacement_set* mine = set;
    if (slot.compare_exchange_strong(mine, nullptr)) return;
  }
}

void settle_sets_on_interruption(const char* program, std::size_t program_length) noexcept {
  for (std::atomic<replacement_set*>& slot : sets) {
    replacement_set* s = slot.load();
    if (s == nullptr) continue;
    int phase = renaming;
    // Between the renames: this handler, not the run, decides, and rolls back
    // (once a rename of another thread, under way, has ended).
    if (s->phase.compare_exchange_strong(phase, rolling_back)) {
      phase = rolling_back;
      if (s->renamer.load() != static_cast<long>(::gettid()))
        while (s->rename_under_way.load() != 0) ::sched_yield();
    }
    switch (phase) {
      case writing: abandon(*s); break;
      case committed: finish_committed(*s); break;
      default: roll_back(*s, program, program_length); break;
    }
  }
}

int put_back(const char* target, const char* temporary, const char* kept, bool had_old, dev_t device,
             ino_t inode) noexcept {
  struct stat now {};
  const bool is_new = ::lstat(target, &now) == 0 && now.st_dev == device && now.st_ino == inode;
  int failure = 0;
  if (is_new) {
    if (kept[0] != '\0') {
      if (file_system.rename(kept, target) != 0) failure = errno != 0 ? errno : EIO;
    } else if (!had_old) {
      if (file_system.unlink(target) != 0 && errno != ENOENT) failure = errno != 0 ? errno : EIO;
    } else {
      failure = ENOLINK;  // the old file had no second name: it is gone
    }
  } else {
    // Not reached by the renames: the target is still the old file.
    remove_quietly(kept);
  }
  remove_quietly(temporary);
  return failure;
}

int write_commit(const char* journal) noexcept {
  const int fd = ::open(journal, O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno;
  constexpr char line[] = "committed\n";
  const ssize_t n = file_system.write(fd, line, sizeof line - 1);
  const int e = n == static_cast<ssize_t>(sizeof line - 1) ? 0 : (n < 0 ? errno : EIO);
  ::close(fd);
  return e;
}

}  // namespace modelio::detail
