#pragma once
// One of the real programs as a child process that a test can limit and
// signal: standard input and output on /dev/null, standard error in a file,
// every signal at its default action (as from a terminal), and optionally a
// limit on file size, open files or memory.

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "run_binary.hpp"

namespace testsupport {

struct child_options {
  std::vector<std::string> args = {};
  rlim_t file_size_limit = RLIM_INFINITY;  // bytes
  rlim_t open_files_limit = RLIM_INFINITY;
  rlim_t memory_limit = RLIM_INFINITY;  // bytes of address space
  std::vector<std::pair<std::string, std::string>> environment = {};
};

class child_process {
 public:
  child_process(const std::string& program, const std::filesystem::path& workdir,
                const std::filesystem::path& stderr_path, const child_options& options = {}) {
    const std::string path = (binary_dir() / program).string();
    std::vector<std::string> argv_text{path};
    argv_text.insert(argv_text.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    argv.reserve(argv_text.size() + 1);
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      // The child: only calls that are safe after fork.
      const int null = ::open("/dev/null", O_RDWR);
      const int err = ::open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (null < 0 || err < 0 || ::chdir(workdir.c_str()) != 0) ::_exit(127);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(err, 2);
      // Only the three standard descriptors go on, so that a limit on open
      // files counts from 3 whatever the test process holds open.
      if (::close_range(3, ~0U, 0) != 0)
        for (int fd = 3; fd < 1024; ++fd) ::close(fd);
      for (int s = 1; s < NSIG; ++s) ::signal(s, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      for (const auto& [name, value] : options.environment) ::setenv(name.c_str(), value.c_str(), 1);
      for (const auto& [resource, value] : {std::pair{RLIMIT_FSIZE, options.file_size_limit},
                                            std::pair{RLIMIT_NOFILE, options.open_files_limit},
                                            std::pair{RLIMIT_AS, options.memory_limit}}) {
        if (value == RLIM_INFINITY) continue;
        rlimit limit{};
        ::getrlimit(resource, &limit);
        limit.rlim_cur = value;
        ::setrlimit(resource, &limit);
      }
      ::execv(path.c_str(), argv.data());
      ::_exit(127);
    }
  }
  child_process(const child_process&) = delete;
  child_process& operator=(const child_process&) = delete;
  ~child_process() {
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      wait();
    }
  }

  void send(int signal_number) const { ::kill(pid_, signal_number); }

  // The exit status, or 128 + the signal that ended it.
  int wait() {
    if (status_ >= 0) return status_;
    int raw = 0;
    while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
    }
    status_ = WIFEXITED(raw)     ? WEXITSTATUS(raw)
              : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw)
                                 : 255;
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
};

}  // namespace testsupport
