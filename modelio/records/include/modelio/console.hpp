#pragma once
// Console lines: the progress lines both programs print on standard output.
// A line begins with a blank; items follow in order, one blank between two
// items except that two texts touch; a 16-bit integer takes 6 columns and a
// real 16 columns with nine significant digits:
//   console_line(out, "Sub-project(s) detected:", std::int16_t{3})
//       -> " Sub-project(s) detected:      3"
//   console_line(out, "Substituted Oil:", 123.5f, " bbls.")
//       -> " Substituted Oil:   123.500000      bbls."
// Output is buffered for speed; flush() writes it out (before every pause,
// before an error message and at the end of a run). On a terminal each line
// is written at once instead, as C's stdio does, so that a person sees a run
// that blocks or is killed as far as it got; and names show their control
// characters as escapes (\t, \x1b), as ls does, so that a name cannot move
// the cursor or change colours. To a file or a pipe the bytes of a name stay
// exactly as they are. A console on a file descriptor whose write fails
// raises a model_error naming standard output.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "modelio/fixed_text.hpp"

namespace modelio {

// What a failure of the console names as its file.
inline constexpr std::string_view console_name = "standard output";

class console {
 public:
  // In-memory console: lines are kept, for tests.
  console() = default;
  // Console on a file descriptor (1 for standard output).
  explicit console(int fd);
  console(const console&) = delete;
  console& operator=(const console&) = delete;
  ~console();

  // The pieces of a line; console_line() puts them together.
  void begin_line();
  void text(std::string_view text);
  // A file name: a text, escaped on a terminal.
  void name(std::string_view name);
  void integer(std::int16_t value);
  void real(float value);
  void end_line();
  // A whole line of one text: the common case, kept short.
  void text_line(std::string_view text);
  // Bytes as they are, for output that is not console lines (a report, the
  // usage text); `bytes` carries its own line ends.
  void write(std::string_view bytes);

  void flush();
  // For the error path: writes what it can, reports nothing.
  void flush_quietly() noexcept;

  // Everything written so far (in-memory console only).
  const std::string& captured() const noexcept { return buffer_; }
  // The descriptor written to, -1 for the in-memory console.
  int descriptor() const noexcept { return fd_; }

 private:
  enum class last_item : std::uint8_t {
    none,
    text,
    other
  };
  void separate(last_item next);
  void line_done();

  int fd_ = -1;
  bool terminal_ = false;
  std::string buffer_;
  last_item last_ = last_item::none;
};

// The real's 16-column console form, appended to `out`:
//   123.5f -> "  123.500000    "   0.0f -> "  0.00000000    "
//   1.0e9f -> "  1.00000000E+09"   NaN  -> "             NaN"
void append_console_real(std::string& out, float value);

namespace detail {
inline void put(console& c, std::string_view t) { c.text(t); }
inline void put(console& c, const char* t) { c.text(t); }
template <std::size_t N>
void put(console& c, const fixed_text<N>& t) { c.name(t.view()); }
inline void put(console& c, std::int16_t v) { c.integer(v); }
inline void put(console& c, float v) { c.real(v); }
}  // namespace detail

template <class... Items>
void console_line(console& out, const Items&... items) {
  if constexpr (sizeof...(Items) == 1 && (std::is_convertible_v<const Items&, std::string_view> && ...)) {
    out.text_line(std::string_view(items...));
  } else {
    out.begin_line();
    (detail::put(out, items), ...);
    out.end_line();
  }
}

// A pause of whole seconds. The real programs sleep; tests record the calls.
using pause_fn = std::function<void(int seconds)>;

// What a program's run works with: its console and its pause.
struct run_io {
  console& out;
  pause_fn pause;
};

// Flushes the console, then pauses: whoever watches sees each line before the
// wait that follows it.
void pause_after_line(run_io& io, int seconds);

// "PROGRAM: MESSAGE" as one line on standard error, written at once, with
// control characters shown as escapes. The one printer of such lines.
void report_failure(std::string_view program, std::string_view message) noexcept;

}  // namespace modelio
