// Report/ and the replacement of its files, all of them or none.

#include "ghgreport/report_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "modelio/error.hpp"
#include "modelio/write_all.hpp"

namespace ghgreport {
namespace {

// The mode a plain new file gets: what the umask leaves of rw-rw-rw-.
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

void make_report_dir() {
  const std::string dir(report_dir);
  if (::mkdir(dir.c_str(), 0777) == 0) return;
  const int e = errno;
  struct stat info {};
  if (e == EEXIST && ::stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return;
  modelio::fail({dir}, "cannot make the report folder: " +
                           (e == EEXIST ? std::string("something that is not a folder has its name")
                                        : modelio::system_reason(e)));
}

// A new file beside its target, removed again unless it was put in place.
class temporary_file {
 public:
  explicit temporary_file(std::string_view target) : target_(target) {
    const auto slash = target_.rfind('/');
    path_ = target_.substr(0, slash + 1) + "." + target_.substr(slash + 1) + ".XXXXXX";
    fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
    if (fd_ < 0) fail_on(errno);
  }
  temporary_file(temporary_file&& other) noexcept
      : target_(std::move(other.target_)),
        path_(std::move(other.path_)),
        fd_(std::exchange(other.fd_, -1)),
        placed_(std::exchange(other.placed_, true)) {}
  temporary_file(const temporary_file&) = delete;
  temporary_file& operator=(const temporary_file&) = delete;
  temporary_file& operator=(temporary_file&&) = delete;
  ~temporary_file() {
    if (fd_ >= 0) ::close(fd_);
    if (!placed_) ::unlink(path_.c_str());
  }

  void write_all(std::string_view content, mode_t mode) {
    if (::fchmod(fd_, mode) != 0) fail_on(errno);
    if (const int e = modelio::write_all(fd_, content); e != 0) fail_on(e);
    // A write that fails at close is a failure like any other.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) fail_on(errno);
  }

  const std::string& target() const noexcept { return target_; }

  // Renames the temporary over the target; gives 0 or the errno.
  int put_in_place() noexcept {
    if (::rename(path_.c_str(), target_.c_str()) != 0) return errno;
    placed_ = true;
    return 0;
  }

 private:
  [[noreturn]] void fail_on(int error_number) const {
    modelio::fail({target_}, "cannot write: " + modelio::system_reason(error_number));
  }

  std::string target_;
  std::string path_;
  int fd_ = -1;
  bool placed_ = false;
};

[[noreturn]] void fail_to_replace(const std::string& target, const std::string& why) {
  modelio::fail({target}, "cannot replace the file: " + why);
}

// A target the rename cannot replace: a folder at its name, or a name that
// cannot be looked at.
void check_replaceable(const std::string& target) {
  struct stat info {};
  if (::lstat(target.c_str(), &info) != 0) {
    if (errno == ENOENT) return;
    fail_to_replace(target, modelio::system_reason(errno));
  }
  if (S_ISDIR(info.st_mode)) fail_to_replace(target, modelio::system_reason(EISDIR));
}

// The old file kept under a second name (a hard link) while the new ones go
// in, so that a rename that still fails can be undone. Where no link can be
// made (a file system without them) the old file simply has none.
class old_file {
 public:
  explicit old_file(const std::string& target) : target_(target) {
    struct stat info {};
    existed_ = ::lstat(target_.c_str(), &info) == 0;
    if (!existed_) return;
    const auto slash = target_.rfind('/');
    for (int attempt = 0; attempt < 100 && kept_.empty(); ++attempt) {
      std::string name = target_.substr(0, slash + 1) + "." + target_.substr(slash + 1) + ".old." +
                         std::to_string(::getpid()) + "." + std::to_string(attempt);
      if (::link(target_.c_str(), name.c_str()) == 0) kept_ = std::move(name);
      else if (errno != EEXIST) break;
    }
  }
  old_file(old_file&& other) noexcept
      : target_(std::move(other.target_)), kept_(std::exchange(other.kept_, {})), existed_(other.existed_) {}
  old_file(const old_file&) = delete;
  old_file& operator=(const old_file&) = delete;
  old_file& operator=(old_file&&) = delete;
  ~old_file() {
    if (!kept_.empty()) ::unlink(kept_.c_str());
  }

  // Puts the old content back after its replacement (best effort).
  void restore() noexcept {
    if (!kept_.empty()) {
      if (::rename(kept_.c_str(), target_.c_str()) == 0) kept_.clear();
    } else if (!existed_) {
      ::unlink(target_.c_str());
    }
  }

 private:
  std::string target_;
  std::string kept_;
  bool existed_ = false;
};

}  // namespace

void replace_report_files(std::span<const report_file> files) {
  make_report_dir();
  const mode_t mode = new_file_mode();
  // Every file written in full first, then every target checked, and only
  // then one rename after the other: a failure before the renames leaves all
  // old files as they were, one during them puts back those already renamed.
  std::vector<temporary_file> written;
  written.reserve(files.size());
  for (const report_file& f : files) {
    written.emplace_back(f.path);
    written.back().write_all(f.content, mode);
  }
  for (const temporary_file& t : written) check_replaceable(t.target());
  std::vector<old_file> old;
  old.reserve(written.size());
  for (const temporary_file& t : written) old.emplace_back(t.target());
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (const int e = written[i].put_in_place(); e != 0) {
      for (std::size_t j = 0; j < i; ++j) old[j].restore();
      fail_to_replace(written[i].target(), modelio::system_reason(e));
    }
  }
}

}  // namespace ghgreport
