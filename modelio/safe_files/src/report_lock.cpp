// The lock of Report/ and the clearing of what killed runs left there.

#include "modelio/report_lock.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <charconv>
#include <string>
#include <thread>
#include <utility>

#include "modelio/error.hpp"
#include "modelio/output_clashes.hpp"
#include "modelio/console.hpp"
#include "modelio/workspace_names.hpp"
#include "modelio/replace_files.hpp"
#include "modelio/workspace_files.hpp"
#include "modelio/write_all.hpp"
#include "replacement_journal.hpp"

namespace modelio {
namespace {

constexpr std::chrono::milliseconds poll_interval{50};

// The process number the holder wrote into the lock file; 0 when unknown.
long written_holder(int fd) noexcept {
  char text[24] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  long pid = 0;
  const auto r = std::from_chars(text, text + n, pid);
  return r.ec == std::errc() && pid > 0 ? pid : 0;
}

// The process that holds a flock on the file, as the system lists it in
// /proc/locks ("1: FLOCK  ADVISORY  WRITE 4711 08:01:1234 0 EOF"); 0 when
// it cannot be told.
long locking_process(const struct stat& lock) {
  std::FILE* list = std::fopen("/proc/locks", "re");
  if (list == nullptr) return 0;
  long found = 0;
  char line[256];
  while (found == 0 && std::fgets(line, sizeof line, list) != nullptr) {
    char kind[16] = {}, type[16] = {};
    long pid = 0;
    unsigned major_number = 0, minor_number = 0;
    unsigned long long inode = 0;
    // Lines of processes waiting for a lock have "->" before the kind.
    if (std::sscanf(line, "%*d: %15s %*s %15s %ld %x:%x:%llu", kind, type, &pid, &major_number, &minor_number,
                    &inode) == 6 &&
        std::string_view(kind) == "FLOCK" && major_number == major(lock.st_dev) &&
        minor_number == minor(lock.st_dev) && inode == lock.st_ino)
      found = pid;
  }
  std::fclose(list);
  return found;
}

// Who holds the lock, in words: a run of this system writes its number into
// the file; a holder the system names otherwise is some other process, and
// a number in the file that no holder confirms is an earlier run's.
std::string holder_words(int fd) {
  struct stat info {};
  const long written = written_holder(fd);
  const long holder = ::fstat(fd, &info) == 0 ? locking_process(info) : 0;
  if (holder > 0 && holder == written) return "another run (process " + std::to_string(holder) + ")";
  if (holder > 0) return "another process (process " + std::to_string(holder) + ")";
  return "another run";
}

// The lock file opened for locking, made when missing (or, not to be made,
// -1 when it is missing); never truncated on open (the holder's number is
// in it), never through a link.
int open_lock(const std::string& name, bool make = true) {
  const int fd = ::open(name.c_str(), O_RDWR | (make ? O_CREAT : 0) | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
  if (fd >= 0) return fd;
  const int e = errno;
  if (!make && e == ENOENT) return -1;
  struct stat info {};
  if (e == ELOOP && ::lstat(name.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
    fail({name}, "the lock file is a symbolic link: it must be a file of its own (remove it and run again); nothing "
                 "has been changed");
  fail({name}, "cannot open the lock file: " + system_reason(e), e);
}

// The lock file is never one of the files a run reads or writes as data:
// a holder writes its process number into it.
void check_lock(int fd, const std::string& name, const run_files& files) {
  struct stat lock {};
  if (::fstat(fd, &lock) != 0 || !S_ISREG(lock.st_mode)) fail({name}, "the lock file is not a regular file");
  if (lock.st_nlink > 1)
    fail({name}, "the lock file has another name (a hard link to it): it must be a file of its own (remove it and "
                 "run again); nothing has been changed");
  const auto refuse_if_lock = [&](const planned_file& f) {
    struct stat info {};
    if (f.name.empty() || ::stat(f.name.c_str(), &info) != 0 || info.st_dev != lock.st_dev ||
        info.st_ino != lock.st_ino || f.role == lock_file_role)
      return;
    fail({f.name}, f.role + " is the lock file " + name +
                       ", which a run that holds it writes its process number into: nothing has been changed");
  };
  for (const planned_file& f : files.reads) refuse_if_lock(f);
  for (const subproject_files& s : files.subprojects) {
    for (const planned_file& f : s.inputs) refuse_if_lock(f);
    for (const planned_file& f : s.outputs) refuse_if_lock(f);
  }
}

class descriptor {
 public:
  explicit descriptor(int fd) noexcept : fd_(fd) {}
  descriptor(const descriptor&) = delete;
  descriptor& operator=(const descriptor&) = delete;
  ~descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const noexcept { return fd_; }
  int release() noexcept { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace

folder_lock::folder_lock(folder_lock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

folder_lock& folder_lock::operator=(folder_lock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

folder_lock::~folder_lock() {
  if (fd_ >= 0) ::close(fd_);  // the lock goes with the descriptor
}

void check_lock_file(std::string_view path, const run_files& files) {
  const std::string name(path);
  struct stat info {};
  if (::lstat(name.c_str(), &info) != 0) return;  // not there (yet): nothing to refuse
  const descriptor fd(open_lock(name, false));
  if (fd.get() >= 0) check_lock(fd.get(), name, files);
}

folder_lock lock_file(std::string_view path, const std::function<void(std::string_view holder)>& on_wait,
                      std::chrono::milliseconds patience, const run_files& files) {
  const std::string name(path);
  descriptor fd(open_lock(name));
  check_lock(fd.get(), name, files);
  const auto give_up_at = std::chrono::steady_clock::now() + patience;
  bool waited = false;
  while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    if (e == EINTR) continue;
    if (e != EWOULDBLOCK) fail({name}, "cannot lock: " + system_reason(e));
    if (!waited) {
      waited = true;
      on_wait(holder_words(fd.get()));
    }
    if (std::chrono::steady_clock::now() >= give_up_at) {
      const auto seconds = std::chrono::ceil<std::chrono::seconds>(patience).count();
      fail({name}, "held by " + holder_words(fd.get()) + " for more than " + std::to_string(seconds) +
                       " s; try again when it has ended");
    }
    std::this_thread::sleep_for(poll_interval);
  }
  // Checked again now that it is this run's: the files may have changed
  // while it waited.
  check_lock(fd.get(), name, files);
  folder_lock lock;
  lock.fd_ = fd.release();
  // Who holds it, for the message of a run that waits (best effort).
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(lock.fd_, 0) == 0) (void)write_all(lock.fd_, pid);
  return lock;
}

void check_report_lock() {
  check_lock_file(report_lock_path, workspace_files_quietly(detail::temporary_owner()));
}

namespace {

void print_settled(console& out, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) console_line(out, printable(line));
}

}  // namespace

folder_lock hold_report_folder(console& out, std::string_view directory, std::span<const std::string_view> targets,
                               std::chrono::milliseconds patience) {
  make_folder(report_folder, "report folder");
  const std::string folder = printable(in_workspace(directory, report_folder));
  folder_lock lock = lock_file(
      report_lock_path,
      [&](std::string_view holder) {
        console_line(out, "Waiting for " + std::string(holder) + " to finish with " + folder);
        out.flush();  // seen while it waits
      },
      patience, workspace_files_quietly(detail::temporary_owner()));
  // An unfinished set first: the old files its journal names are what it
  // puts back.
  print_settled(out, recover_replacements(report_folder));
  const std::vector<std::string> removed = remove_stale_temporaries(targets);
  if (!removed.empty()) {
    std::string names;
    for (const std::string& path : removed) {
      if (!names.empty()) names += ", ";
      names += path.substr(path.rfind('/') + 1);
    }
    console_line(out, "Removed " + std::to_string(removed.size()) + (removed.size() == 1 ? " file" : " files") +
                          " left in " + folder + " by a run that was stopped: " + names);
  }
  return lock;
}

namespace {

bool holds_a_journal(std::string_view folder) {
  bool found = false;
  if (DIR* dir = ::opendir(std::string(folder).c_str())) {
    while (const dirent* entry = ::readdir(dir)) found = found || detail::journal_process(entry->d_name).has_value();
    ::closedir(dir);
  }
  return found;
}

}  // namespace

void recover_unfinished_replacements(std::string_view program) {
  // The Python package's replacements of the hand-written files: nothing
  // locks Processing/, and a journal is taken by one run alone.
  if (holds_a_journal(processing_folder))
    for (const std::string& line : recover_replacements(processing_folder)) report_failure(program, line);
  if (!holds_a_journal(report_folder)) return;
  // Only when the folder is free at once: a run that holds it settles the
  // set itself when it takes the lock.
  const std::string name(report_lock_path);
  descriptor fd(::open(name.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat lock {};
  if (fd.get() < 0 || ::fstat(fd.get(), &lock) != 0 || !S_ISREG(lock.st_mode) || lock.st_nlink > 1 ||
      ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
    return;
  for (const std::string& line : recover_replacements(report_folder)) report_failure(program, line);
}

}  // namespace modelio
