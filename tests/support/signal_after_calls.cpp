// A library preloaded into a real program (LD_PRELOAD) that raises a signal
// right after its N-th rename or removal of a path that holds a given text,
// so that a test can stop a run after each step of replacing its files:
//   GHG_SIGNAL_AFTER_CALLS=N   (0 for the first call)
//   GHG_SIGNAL_PATHS=Report/   (the calls counted: those on such paths)
//   GHG_SIGNAL_NUMBER=15       (SIGTERM when not given; 9 for SIGKILL)
// Calls the signal handler makes are not counted once the signal is sent.

#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

long calls_left = -2;  // -2: not read yet; -1: nothing more to do
int signal_number = SIGTERM;
const char* paths = "";

void read_settings() {
  if (calls_left != -2) return;
  const char* after = std::getenv("GHG_SIGNAL_AFTER_CALLS");
  calls_left = after != nullptr ? std::strtol(after, nullptr, 10) : -1;
  if (const char* number = std::getenv("GHG_SIGNAL_NUMBER")) signal_number = std::atoi(number);
  if (const char* text = std::getenv("GHG_SIGNAL_PATHS")) paths = text;
}

void counted(const char* path) {
  read_settings();
  if (calls_left < 0 || std::strstr(path, paths) == nullptr) return;
  if (calls_left-- == 0) {
    calls_left = -1;
    std::raise(signal_number);
  }
}

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int rename(const char* from, const char* to) noexcept {
  static const auto real = next<int (*)(const char*, const char*)>("rename");
  const int done = real(from, to);
  counted(to);
  return done;
}

extern "C" int unlink(const char* path) noexcept {
  static const auto real = next<int (*)(const char*)>("unlink");
  const int done = real(path);
  counted(path);
  return done;
}
