// The lock of Report/ and the clearing of what killed runs left there.

#include "modelio/report_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>
#include <thread>
#include <utility>

#include "modelio/error.hpp"
#include "modelio/program.hpp"
#include "modelio/replace_files.hpp"
#include "modelio/workspace_files.hpp"
#include "modelio/write_all.hpp"

namespace modelio {
namespace {

constexpr std::chrono::milliseconds poll_interval{50};

// The process number the holder wrote into the lock file; 0 when unknown.
long holder_of(int fd) noexcept {
  char text[24] = {};
  // pread leaves the file offset at 0, where lock_file later writes its own number; a plain read
  // would move that write past the beginning.
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  long pid = 0;
  // Parsing stops at the first non-digit, so "4711\n" gives 4711; text without a leading number,
  // or a value of 0 or below, counts as unknown.
  const auto r = std::from_chars(text, text + n, pid);
  return r.ec == std::errc() && pid > 0 ? pid : 0;
}

std::string process_words(long pid) {
  return pid > 0 ? "another run (process " + std::to_string(pid) + ")" : std::string("another run");
}

}  // namespace

folder_lock::folder_lock(folder_lock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

folder_lock& folder_lock::operator=(folder_lock&& other) noexcept {
  // Without this test a self-move would close the descriptor and then keep its number as if it
  // were still open.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

folder_lock::~folder_lock() {
  if (fd_ >= 0) ::close(fd_);  // the lock goes with the descriptor
}

// Tries the lock without blocking, every poll_interval, until patience runs out; on_wait is called
// once at most, after the first refusal. `lock` owns the descriptor from the open on, so each
// fail() closes it while unwinding.
folder_lock lock_file(std::string_view path, const std::function<void(long holder)>& on_wait,
                      std::chrono::milliseconds patience) {
  const std::string name(path);
  folder_lock lock;
  // Never truncated on open: the holder's number is in it.
  lock.fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
  if (lock.fd_ < 0) {
    const int e = errno;
    fail({name}, "cannot open the lock file: " + system_reason(e), e);
  }
  struct stat info {};
  if (::fstat(lock.fd_, &info) != 0 || !S_ISREG(info.st_mode)) fail({name}, "the lock file is not a regular file");
  const auto give_up_at = std::chrono::steady_clock::now() + patience;
  bool waited = false;
  while (::flock(lock.fd_, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    if (e == EINTR) continue;
    if (e != EWOULDBLOCK) fail({name}, "cannot lock: " + system_reason(e));
    const long holder = holder_of(lock.fd_);
    if (!waited) {
      waited = true;
      on_wait(holder);
    }
    // Tested only after a failed try, so even a patience of zero tries once.
    if (std::chrono::steady_clock::now() >= give_up_at) {
      // Rounded up: 1500 ms reads as 2 s.
      const auto seconds = std::chrono::ceil<std::chrono::seconds>(patience).count();
      fail({name}, "held by " + process_words(holder) + " for more than " + std::to_string(seconds) +
                       " s; try again when it has ended");
    }
    std::this_thread::sleep_for(poll_interval);
  }
  // Who holds it, for the message of a run that waits (best effort).
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Reached only with the lock held, so no current holder's number is wiped. A failure here spoils
  // the number waiting runs show, not the lock.
  if (::ftruncate(lock.fd_, 0) == 0) (void)write_all(lock.fd_, pid);
  return lock;
}

// The caller must keep the returned lock while it works in the folder: destroying it closes the
// descriptor and lets the next run in.
folder_lock hold_report_folder(console& out, std::string_view directory, std::span<const std::string_view> targets,
                               std::chrono::milliseconds patience) {
  make_folder(report_folder, "report folder");
  const std::string folder = printable(in_workspace(directory, report_folder));
  folder_lock lock = lock_file(
      report_lock_path,
      [&](long holder) {
        console_line(out, "Waiting for " + process_words(holder) + " to finish with " + folder);
        out.flush();  // seen while it waits
      },
      patience);
  // Done under the lock, so no other run that takes it can be at work on its temporaries
  // meanwhile.
  const std::vector<std::string> removed = remove_stale_temporaries(targets);
  if (!removed.empty()) {
    std::string names;
    for (const std::string& path : removed) {
      if (!names.empty()) names += ", ";
      // Without a slash rfind gives npos, and npos + 1 wraps to 0: the whole path.
      names += path.substr(path.rfind('/') + 1);
    }
    console_line(out, "Removed " + std::to_string(removed.size()) + (removed.size() == 1 ? " file" : " files") +
                          " left in " + folder + " by a run that was stopped: " + names);
  }
  return lock;
}

}  // namespace modelio
