// Files replaced all or none: temporaries, checks, the old files kept under
// a second name and a journal until the new ones are in place.

#include "modelio/replace_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "modelio/error.hpp"
#include "modelio/file_system.hpp"
#include "modelio/write_all.hpp"
#include "replacement_journal.hpp"
#include "modelio/replacement_set.hpp"

namespace modelio {
namespace {

using detail::replacement_set;
using detail::set_member;
using detail::shown;

constexpr std::size_t write_piece = std::size_t{1} << 20;

// The mode a plain new file gets: what the umask leaves of rw-rw-rw-.
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

[[noreturn]] void fail_to_replace(const std::string& target, const std::string& why) {
  fail({target}, "cannot replace the file: " + why);
}

// A target the rename cannot replace: a folder at its name, or a name that
// cannot be looked at.
void check_replaceable(const std::string& target) {
  struct stat info {};
  if (::lstat(target.c_str(), &info) != 0) {
    if (errno == ENOENT) return;
    fail_to_replace(target, system_reason(errno));
  }
  if (S_ISDIR(info.st_mode)) fail_to_replace(target, system_reason(EISDIR));
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) {
    if (!text.empty()) text += ", ";
    text += n;
  }
  return text;
}

[[noreturn]] void name_too_long(const std::string& target) { fail({target}, "cannot write: " + system_reason(ENAMETOOLONG)); }

}  // namespace

void make_folder(std::string_view path, std::string_view what) {
  const std::string dir(path);
  if (::mkdir(dir.c_str(), 0777) == 0) return;
  const int e = errno;
  struct stat info {};
  if (e == EEXIST && ::stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return;
  fail({dir}, "cannot make the " + std::string(what) + ": " +
                  (e == EEXIST ? std::string("something that is not a folder has its name") : system_reason(e)));
}

// A new file beside its target, removed again unless it was put in place;
// its bytes gathered into large pieces before they are written. Its names
// are those of its member of the set, which the signal handler reads.
struct file_replacement::file {
  file(std::string_view target_name, bool begun_ahead, set_member& in_set)
      : target(target_name), ahead(begun_ahead), member(in_set) {
    if (!detail::copy_name(member.target, target) || !detail::copy_name(member.shown, shown(target)))
      name_too_long(target);
    // A name not in use, made here and no one else's: O_EXCL, and no link followed.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      path = detail::hidden_beside(target, "." + detail::new_mark() + ".new");
      if (!detail::copy_name(member.temporary, path)) name_too_long(target);
      fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
      const int e = errno;
      member.temporary[0] = '\0';
      fail_on(e);
    }
    if (::fchmod(fd, new_file_mode()) != 0 || ::fstat(fd, &identity) != 0) {
      const int e = errno;
      ::close(std::exchange(fd, -1));  // the temporary goes with the set's members
      fail_on(e);
    }
    member.device = identity.st_dev;
    member.inode = identity.st_ino;
    buffer.reserve(write_piece);
  }
  file(const file&) = delete;
  file& operator=(const file&) = delete;
  ~file() {
    if (fd >= 0) ::close(fd);
  }

  [[noreturn]] void fail_on(int error_number) const {
    fail({target}, "cannot write: " + system_reason(error_number), error_number);
  }

  void write_out(std::string_view bytes) {
    if (const int e = write_all(fd, bytes); e != 0) fail_on(e);
#if defined(__linux__)
    // A file begun ahead is written while the run still computes: its pages
    // are handed to the disk as they come, not all at the rename, where a
    // file system such as ext4 writes out a file renamed over another.
    if (ahead && !bytes.empty())
      (void)::sync_file_range(fd, static_cast<off_t>(written), static_cast<off_t>(bytes.size()),
                              SYNC_FILE_RANGE_WRITE);
#endif
    written += bytes.size();
  }

  void write(std::string_view bytes) {
    if (buffer.empty() && bytes.size() >= write_piece) {
      write_out(bytes);
      return;
    }
    buffer.append(bytes);
    if (buffer.size() >= write_piece) {
      write_out(buffer);
      buffer.clear();
    }
  }

  // The rest of the bytes written out, then the file closed (once).
  void end() {
    if (fd < 0) return;
    write_out(buffer);
    buffer.clear();
    buffer.shrink_to_fit();
    if (::close(std::exchange(fd, -1)) != 0) fail_on(errno);
  }

  // The old file given a second name (a hard link to it, or to the link at
  // the target), so that it can be put back. Where no link can be made (a
  // file system without them) the old file simply has none.
  void keep_old() {
    struct stat info {};
    member.had_old = ::lstat(target.c_str(), &info) == 0;
    if (member.had_old) {
      for (int attempt = 0; attempt < 100 && kept.empty(); ++attempt) {
        std::string name = detail::hidden_beside(target, "." + detail::new_mark() + ".old");
        if (!detail::copy_name(member.kept, name) || !detail::copy_name(member.shown_kept, shown(name))) break;
        if (::link(target.c_str(), name.c_str()) == 0) kept = std::move(name);
        else if (errno != EEXIST) break;
      }
    }
    if (kept.empty()) member.kept[0] = '\0';
    member.kept_ready.store(true);
  }

  std::string target;
  bool ahead = false;       // begun by begin_ahead, and open until put_in_place
  std::size_t written = 0;  // bytes written out
  std::string path;         // the temporary
  std::string kept;         // the old file's second name, once kept
  struct stat identity {};  // of the new file, which the rename puts at the target
  int fd = -1;
  set_member& member;
  std::string buffer;
};

file_replacement::file_replacement() : set_(std::make_unique<replacement_set>()) {
  detail::register_set(set_.get());
}

file_replacement::~file_replacement() {
  files_.clear();  // every descriptor closed
  // What was not put in place goes: temporaries, second names, the journal
  // (the handler would do the same, should a signal come meanwhile).
  replacement_set& s = *set_;
  if (s.phase.load() == detail::writing) {
    for (const auto& m : s.members) {
      if (m->temporary[0] != '\0') (void)file_system.unlink(m->temporary);
      if (m->kept_ready.load() && m->kept[0] != '\0') (void)file_system.unlink(m->kept);
    }
    if (s.journal_made.load()) (void)file_system.unlink(s.journal);
  }
  detail::unregister_set(set_.get());
}

file_replacement::file& file_replacement::add(std::string_view target, bool ahead) {
  replacement_set& s = *set_;
  auto member = std::make_unique<set_member>();
  set_member& m = *member;
  s.members.push_back(std::move(member));
  auto f = std::make_unique<file>(target, ahead, m);
  // Known to the handler from here on: the temporary exists.
  if (s.last == nullptr) s.first.store(&m);
  else s.last->next.store(&m);
  s.last = &m;
  files_.push_back(std::move(f));
  return *files_.back();
}

void file_replacement::begin(std::string_view target) {
  if (!files_.empty() && !files_.back()->ahead) files_.back()->end();
  add(target, false);
}

void file_replacement::write(std::string_view bytes) { files_.back()->write(bytes); }

std::size_t file_replacement::begin_ahead(std::string_view target) {
  add(target, true);
  return files_.size() - 1;
}

void file_replacement::write_to(std::size_t number, std::string_view bytes) { files_.at(number)->write(bytes); }

void file_replacement::write_journal() {
  replacement_set& s = *set_;
  std::vector<detail::journal_entry> entries;
  for (const auto& f : files_)
    entries.push_back({f->target, f->path, f->kept, f->member.had_old, f->identity.st_dev, f->identity.st_ino});
  const std::string text = detail::journal_text(entries);
  const std::string folder = detail::folder_of(files_.front()->target);
  int fd = -1;
  std::string path;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    path = (folder == "." ? std::string() : folder + "/") + "." + detail::new_mark() + ".journal";
    if (!detail::copy_name(s.journal, path)) name_too_long(files_.front()->target);
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  const auto cannot = [&](int e) {
    fail({path}, "cannot write the journal of the replacement of " + shown(files_.front()->target) + " and the rest: " +
                     system_reason(e));
  };
  if (fd < 0) cannot(errno);
  s.journal_made.store(true);
  int e = write_all(fd, text);
  if (::close(fd) != 0 && e == 0) e = errno;
  if (e != 0) cannot(e);
}

void file_replacement::put_in_place() {
  // Every file written in full first, then every target checked, the old
  // files given second names and the journal written, and only then one
  // rename after the other: a failure before the renames leaves all old
  // files as they were, one during them puts back those already renamed.
  for (const auto& f : files_) f->end();
  for (const auto& f : files_) check_replaceable(f->target);
  if (files_.empty()) return;
  for (const auto& f : files_) f->keep_old();
  write_journal();
  replacement_set& s = *set_;
  s.renamer.store(static_cast<long>(::gettid()));
  s.phase.store(detail::renaming);
  for (std::size_t i = 0; i < files_.size(); ++i) {
    file& f = *files_[i];
    s.rename_under_way.store(1);
    if (s.phase.load() != detail::renaming) {
      // A signal handled on another thread has taken the set: it puts the
      // old files back and ends the process.
      s.rename_under_way.store(0);
      for (;;) ::pause();
    }
    const int renamed = file_system.rename(f.path.c_str(), f.target.c_str());
    const int e = errno;
    s.rename_under_way.store(0);
    if (renamed == 0) {
      f.member.temporary[0] = '\0';
      continue;
    }
    int phase = detail::renaming;
    s.phase.compare_exchange_strong(phase, detail::rolling_back);
    // Put back what can be; should that fail too, say which files are new
    // and which as they were.
    std::vector<std::string> left_new;
    std::vector<std::string> as_they_were;
    for (std::size_t j = 0; j < files_.size(); ++j) {
      const file& g = *files_[j];
      const int failure = detail::put_back(g.member.target, g.member.temporary, g.member.kept, g.member.had_old,
                                           g.member.device, g.member.inode);
      if (failure == 0) {
        as_they_were.push_back(shown(g.target));
      } else if (g.kept.empty()) {
        left_new.push_back(shown(g.target) + " (its old file could not be kept)");
      } else {
        left_new.push_back(shown(g.target) + " (the old file is " + shown(g.kept) +
                           "; putting it back failed: " + system_reason(failure) + ")");
      }
    }
    // Kept for the next run, which tries again, while a file is left new.
    if (left_new.empty()) (void)file_system.unlink(s.journal);
    s.journal_made.store(false);
    std::string cause = system_reason(e);
    if (!left_new.empty()) cause += "; left new: " + joined(left_new) + "; as they were: " + joined(as_they_were);
    s.phase.store(detail::writing);  // nothing left for the destructor but what put_back left
    for (const auto& g : files_) g->member.temporary[0] = '\0';
    for (const auto& g : files_) g->member.kept_ready.store(false);
    fail_to_replace(f.target, cause);
  }
  int phase = detail::renaming;
  // A signal that came during the last rename has taken the set (and rolls
  // it back before the process ends).
  if (!s.phase.compare_exchange_strong(phase, detail::committed)) return;
  if (detail::write_commit(s.journal) == 0) {
    s.commit_written.store(true);
  } else {
    // A journal that cannot say committed goes first: the next run would
    // roll back a set whose old files are going. The second names left by
    // a kill from here on are mere temporaries.
    (void)file_system.unlink(s.journal);
  }
  for (const auto& f : files_)
    if (!f->kept.empty()) (void)file_system.unlink(f->kept.c_str());
  (void)file_system.unlink(s.journal);
}

void replace_files(std::span<const file_content> files) {
  file_replacement replacement;
  for (const file_content& f : files) {
    replacement.begin(f.path);
    replacement.write(f.content);
  }
  replacement.put_in_place();
}

}  // namespace modelio
