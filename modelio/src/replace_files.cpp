// Files replaced all or none: temporaries, checks, the old files kept under
// a second name until the new ones are in place.

#include "modelio/replace_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include "modelio/error.hpp"
#include "modelio/file_system.hpp"
#include "modelio/interruption.hpp"
#include "modelio/write_all.hpp"

namespace modelio {
namespace {

constexpr std::size_t write_piece = std::size_t{1} << 20;

// The mode a plain new file gets: what the umask leaves of rw-rw-rw-.
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// "dir/name" -> "dir/.name" + suffix
std::string hidden_beside(const std::string& target, std::string_view suffix) {
  const auto slash = target.rfind('/');
  const std::size_t cut = slash == std::string::npos ? 0 : slash + 1;
  std::string name = target.substr(0, cut) + "." + target.substr(cut);
  name += suffix;
  return name;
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

// The old file kept under a second name (a hard link) while the new ones go
// in, so that a rename that still fails can be undone, also by the
// interruption handler. Where no link can be made (a file system without
// them) the old file simply has none.
class old_file {
 public:
  old_file(const std::string& target, const struct stat& new_file) : target_(target) {
    struct stat info {};
    existed_ = ::lstat(target_.c_str(), &info) == 0;
    if (existed_) {
      for (int attempt = 0; attempt < 100 && kept_.empty(); ++attempt) {
        std::string name =
            hidden_beside(target_, ".old." + std::to_string(::getpid()) + "." + std::to_string(attempt));
        if (::link(target_.c_str(), name.c_str()) == 0) kept_ = std::move(name);
        else if (errno != EEXIST) break;
      }
    }
    guard_ = restore_guard(target_, kept_, existed_, new_file);
  }
  old_file(old_file&& other) noexcept
      : target_(std::move(other.target_)),
        kept_(std::exchange(other.kept_, {})),
        existed_(other.existed_),
        guard_(std::move(other.guard_)) {}
  old_file(const old_file&) = delete;
  old_file& operator=(const old_file&) = delete;
  old_file& operator=(old_file&&) = delete;
  ~old_file() {
    // Out of the handler's hands first: it would put back an old file it
    // no longer finds.
    guard_.release();
    if (!kept_.empty()) ::unlink(kept_.c_str());
  }

  // Puts the old content back after its replacement: "" when done, else why
  // not, with the kept name left in place so that nothing is lost. The
  // handler keeps its part until then, should a signal come in between.
  std::string restore() {
    std::string why;
    if (!kept_.empty()) {
      if (file_system.rename(kept_.c_str(), target_.c_str()) != 0) {
        const int e = errno;
        why = "the old file is " + kept_ + "; putting it back failed: " + system_reason(e);
      }
      kept_.clear();
    } else if (!existed_) {
      if (::unlink(target_.c_str()) != 0 && errno != ENOENT) {
        const int e = errno;
        why = "removing it failed: " + system_reason(e);
      }
    } else {
      why = "its old file could not be kept";
    }
    guard_.release();
    return why;
  }

 private:
  std::string target_;
  std::string kept_;
  bool existed_ = false;
  restore_guard guard_;  // an interruption puts the old file back, or removes the kept link
};

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) {
    if (!text.empty()) text += ", ";
    text += n;
  }
  return text;
}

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
// its bytes gathered into large pieces before they are written.
struct file_replacement::file {
  file(std::string_view target_name, bool begun_ahead) : target(target_name), ahead(begun_ahead) {
    fd = create_temporary();
    if (fd < 0) {
      const int e = errno;
      path.clear();
      fail_on(e);
    }
    guard = removal_guard(path);
    if (::fchmod(fd, new_file_mode()) != 0 || ::fstat(fd, &identity) != 0) {
      // The destructor does not run for a constructor that throws.
      const int e = errno;
      ::close(fd);
      ::unlink(path.c_str());
      fail_on(e);
    }
    buffer.reserve(write_piece);
  }
  file(const file&) = delete;
  file& operator=(const file&) = delete;
  ~file() {
    if (fd >= 0) ::close(fd);
    if (!placed && !path.empty()) ::unlink(path.c_str());
  }

  // Makes `path`, a temporary "dir/.name.XXXXXX", or begun ahead the first
  // free "dir/.name.part.PID.N", and opens it: its descriptor, or -1 and
  // errno.
  int create_temporary() {
    if (!ahead) {
      path = hidden_beside(target, ".XXXXXX");
      return ::mkostemp(path.data(), O_CLOEXEC);
    }
    const std::string mark = ".part." + std::to_string(::getpid()) + ".";
    int opened = -1;
    for (int attempt = 0; attempt < 100 && opened < 0; ++attempt) {
      path = hidden_beside(target, mark + std::to_string(attempt));
      opened = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (opened < 0 && errno != EEXIST) break;
    }
    return opened;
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

  // Renames the temporary over the target; gives 0 or the errno.
  int rename_over() noexcept {
    if (file_system.rename(path.c_str(), target.c_str()) != 0) return errno;
    placed = true;
    guard.release();
    return 0;
  }

  std::string target;
  bool ahead = false;       // begun by begin_ahead, and open until put_in_place
  std::size_t written = 0;  // bytes written out
  std::string path;
  struct stat identity {};  // of the new file, which the rename puts at the target
  int fd = -1;
  bool placed = false;
  removal_guard guard;  // an interruption removes the temporary
  std::string buffer;
};

file_replacement::file_replacement() = default;
file_replacement::~file_replacement() = default;

void file_replacement::begin(std::string_view target) {
  if (!files_.empty() && !files_.back()->ahead) files_.back()->end();
  files_.push_back(std::make_unique<file>(target, false));
}

void file_replacement::write(std::string_view bytes) { files_.back()->write(bytes); }

std::size_t file_replacement::begin_ahead(std::string_view target) {
  files_.push_back(std::make_unique<file>(target, true));
  return files_.size() - 1;
}

void file_replacement::write_to(std::size_t number, std::string_view bytes) { files_.at(number)->write(bytes); }

void file_replacement::put_in_place() {
  // Every file written in full first, then every target checked, and only
  // then one rename after the other: a failure before the renames leaves all
  // old files as they were, one during them puts back those already renamed.
  for (const auto& f : files_) f->end();
  for (const auto& f : files_) check_replaceable(f->target);
  std::vector<old_file> old;
  old.reserve(files_.size());
  for (const auto& f : files_) old.emplace_back(f->target, f->identity);
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (const int e = files_[i]->rename_over(); e != 0) {
      // Put back what can be; should that fail too, say which files are new
      // and which as they were.
      std::vector<std::string> left_new;
      std::vector<std::string> as_they_were;
      for (std::size_t j = 0; j < files_.size(); ++j) {
        const std::string why = j < i ? old[j].restore() : std::string();
        if (why.empty()) {
          as_they_were.push_back(files_[j]->target);
        } else {
          left_new.push_back(files_[j]->target + " (" + why + ")");
        }
      }
      std::string cause = system_reason(e);
      if (!left_new.empty()) cause += "; left new: " + joined(left_new) + "; as they were: " + joined(as_they_were);
      fail_to_replace(files_[i]->target, cause);
    }
  }
}

void replace_files(std::span<const file_content> files) {
  file_replacement replacement;
  for (const file_content& f : files) {
    replacement.begin(f.path);
    replacement.write(f.content);
  }
  replacement.put_in_place();
}

namespace {

bool is_temporary_suffix(std::string_view rest) noexcept {
  if (rest.size() != 6) return false;  // mkostemp's XXXXXX
  for (const char c : rest)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

// "old.PID.N" or "part.PID.N" of a process that is gone.
bool is_stale_suffix_of_a_process(std::string_view rest) noexcept {
  constexpr std::string_view old_mark = "old.";
  constexpr std::string_view part_mark = "part.";
  if (rest.starts_with(old_mark)) {
    rest.remove_prefix(old_mark.size());
  } else if (rest.starts_with(part_mark)) {
    rest.remove_prefix(part_mark.size());
  } else {
    return false;
  }
  const auto dot = rest.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == rest.size()) return false;
  const auto digits = [](std::string_view t) {
    for (const char c : t)
      if (c < '0' || c > '9') return false;
    return !t.empty();
  };
  if (!digits(rest.substr(0, dot)) || !digits(rest.substr(dot + 1)) || dot > 9) return false;
  long pid = 0;
  for (const char c : rest.substr(0, dot)) pid = pid * 10 + (c - '0');
  // A process that is there (or not ours to signal) may still be using it.
  return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

std::vector<std::string> remove_stale_temporaries(std::span<const std::string_view> targets) {
  std::vector<std::string> removed;
  for (const std::string_view target : targets) {
    const std::string beside = hidden_beside(std::string(target), ".");  // "Report/.index.html."
    const auto slash = beside.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : beside.substr(0, slash);
    const std::string prefix = beside.substr(slash == std::string::npos ? 0 : slash + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) continue;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (!name.starts_with(prefix)) continue;
      const std::string_view rest = name.substr(prefix.size());
      if (is_temporary_suffix(rest) || is_stale_suffix_of_a_process(rest)) names.emplace_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : names) {
      std::string path = slash == std::string::npos ? name : folder + "/" + name;
      struct stat info {};
      if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(path.c_str()) == 0)
        removed.push_back(std::move(path));
    }
  }
  return removed;
}

}  // namespace modelio
