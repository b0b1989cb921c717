#pragma once
// One of the real programs as a child process that a test can limit and
// signal: standard input and output on /dev/null, standard error in a file,
// every signal at its default action (as from a terminal), and optionally a
// file size limit.

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "run_binary.hpp"

namespace testsupport {

struct child_options {
  std::vector<std::string> args = {};
  rlim_t file_size_limit = RLIM_INFINITY;  // bytes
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
      for (int s = 1; s < NSIG; ++s) ::signal(s, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      for (const auto& [name, value] : options.environment) ::setenv(name.c_str(), value.c_str(), 1);
      if (options.file_size_limit != RLIM_INFINITY) {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = options.file_size_limit;
        ::setrlimit(RLIMIT_FSIZE, &limit);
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
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : 255;
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
};

}  // namespace testsupport
