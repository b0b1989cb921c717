// Report/ and the replacement of its two files.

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

  void put_in_place() {
    if (::rename(path_.c_str(), target_.c_str()) != 0) {
      const int e = errno;
      modelio::fail({target_}, "cannot replace the file: " + modelio::system_reason(e));
    }
    placed_ = true;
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

}  // namespace

void replace_report_files(std::span<const report_file> files) {
  make_report_dir();
  const mode_t mode = new_file_mode();
  std::vector<temporary_file> written;
  written.reserve(files.size());
  for (const report_file& f : files) {
    written.emplace_back(f.path);
    written.back().write_all(f.content, mode);
  }
  for (temporary_file& t : written) t.put_in_place();
}

}  // namespace ghgreport
