// The signal handling of a run: a file size limit becomes a failed write,
// and an interruption leaves every output file ending with a whole record.

#include "modelio/interruption.hpp"

#include "modelio/replacement_set.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <cstddef>
#include <unistd.h>
#include <utility>

namespace modelio {
namespace {

// The table the handler reads. A free slot has fd -1 and whole_length -1. A
// slot is taken by exchanging its fd from -1 (so two threads cannot take the
// same one) and given back by resetting whole_length first and fd last; the
// handler cuts nothing while whole_length is -1, so it never cuts by a length
// that belongs to another file.
struct guarded_output {
  std::atomic<int> fd{-1};
  std::atomic<off_t> whole_length{-1};
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<off_t>::is_always_lock_free,
              "the table must be safe to read in a signal handler");

constexpr int slots = 32;
guarded_output table[slots];

// The line on standard error, built before any signal can arrive.
constexpr std::size_t line_room = 256;
char line_start[line_room];  // "ghgtally: interrupted by "
std::size_t line_start_length = 0;
std::size_t program_length = 0;  // "ghgtally"
constexpr char line_end[] = ": every output file ends with its last whole record\n";

constexpr int handled[] = {SIGINT, SIGTERM, SIGHUP};

const char* signal_name(int signal_number) noexcept {
  switch (signal_number) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
  }
}

void put(const char* text, std::size_t length) noexcept { detail::put_on_stderr(text, length); }
void put(const char* text) noexcept { detail::put_on_stderr(text); }

extern "C" void on_interruption(int signal_number) {
  const int saved_errno = errno;
  // A write under way when the signal came may have put part of a record in
  // the file: cut back to the records written whole before it.
  for (guarded_output& g : table) {
    const int fd = g.fd.load();
    if (fd < 0) continue;
    const off_t whole = g.whole_length.load();
    if (whole >= 0) {
      const int ignored = ::ftruncate(fd, whole);
      (void)ignored;
    }
  }
  put(line_start, line_start_length);
  put(signal_name(signal_number));
  put(line_end, sizeof line_end - 1);
  // A replacement under way: its temporaries go, and a set between its
  // renames gets every old file back (one past its last rename is left new).
  detail::settle_sets_on_interruption(line_start, program_length);
  // End as the signal would: its default action, delivered once the handler
  // unblocks it.
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
  sigset_t self;
  sigemptyset(&self);
  sigaddset(&self, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &self, nullptr);
  errno = saved_errno;
}

}  // namespace

void handle_interruptions(std::string_view program) {
  std::size_t n = 0;
  const auto append = [&](std::string_view text) {
    for (const char ch : text)
      if (n + 1 < line_room) line_start[n++] = ch;
  };
  append(program);
  program_length = n;
  append(": interrupted by ");
  line_start_length = n;

  // A file size limit is then a write that fails with EFBIG, as a full disk is.
  ::signal(SIGXFSZ, SIG_IGN);

  struct sigaction action {};
  action.sa_handler = on_interruption;
  sigemptyset(&action.sa_mask);
  for (const int s : handled) sigaddset(&action.sa_mask, s);  // one handler at a time
  action.sa_flags = 0;
  for (const int s : handled) {
    struct sigaction old {};
    // A signal ignored when the run began (nohup, a background job) stays ignored.
    if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
}

output_guard::output_guard(int fd) noexcept {
  if (fd < 0) return;
  for (int i = 0; i < slots; ++i) {
    int free = -1;
    if (!table[i].fd.compare_exchange_strong(free, fd)) continue;
    slot_ = i;
    return;
  }
}

output_guard::output_guard(output_guard&& other) noexcept : slot_(std::exchange(other.slot_, -1)) {}

output_guard& output_guard::operator=(output_guard&& other) noexcept {
  if (this != &other) {
    release();
    slot_ = std::exchange(other.slot_, -1);
  }
  return *this;
}

output_guard::~output_guard() { release(); }

void output_guard::set_whole_length(off_t bytes) noexcept {
  if (slot_ >= 0) table[slot_].whole_length.store(bytes);
}

void output_guard::release() noexcept {
  if (slot_ < 0) return;
  table[slot_].whole_length.store(-1);
  table[slot_].fd.store(-1);
  slot_ = -1;
}

}  // namespace modelio
