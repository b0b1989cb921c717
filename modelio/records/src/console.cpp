// Console lines, buffered, on a descriptor or in memory.

#include "modelio/console.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "modelio/error.hpp"
#include "modelio/write_all.hpp"

namespace modelio {
namespace {

// Flushed when this full, so memory does not grow with the length of a run.
constexpr std::size_t console_chunk = 1 << 20;

void pad_left(std::string& out, std::size_t width, std::string_view text) {
  if (text.size() < width) out.append(width - text.size(), ' ');
  out.append(text);
}

}  // namespace

console::console(int fd) : fd_(fd), terminal_(::isatty(fd) == 1) {}

console::~console() { flush_quietly(); }

void console::line_done() {
  last_ = last_item::none;
  if (fd_ >= 0 && (terminal_ || buffer_.size() >= console_chunk)) flush();
}

void console::separate(last_item next) {
  // One blank between items, except that two texts touch.
  if (last_ != last_item::none && !(last_ == last_item::text && next == last_item::text))
    buffer_.push_back(' ');
  last_ = next;
}

void console::begin_line() {
  buffer_.push_back(' ');
  last_ = last_item::none;
}

void console::text(std::string_view t) {
  separate(last_item::text);
  buffer_.append(t);
}

void console::name(std::string_view n) {
  if (!terminal_) return text(n);
  // Control characters (C0, DEL, and C1 as UTF-8 writes them) shown as
  // escapes; other bytes, UTF-8 letters among them, stay as they are.
  static constexpr char hex[] = "0123456789abcdef";
  std::string shown;
  const auto escape = [&](unsigned char byte) {
    shown += "\\x";
    shown.push_back(hex[byte >> 4]);
    shown.push_back(hex[byte & 15]);
  };
  for (std::size_t i = 0; i < n.size(); ++i) {
    const auto byte = static_cast<unsigned char>(n[i]);
    const auto next = i + 1 < n.size() ? static_cast<unsigned char>(n[i + 1]) : 0u;
    if (byte == '\t') {
      shown += "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      escape(byte);
    } else if (byte == 0xc2 && next >= 0x80 && next <= 0x9f) {
      escape(byte);
      escape(static_cast<unsigned char>(next));
      ++i;
    } else {
      shown.push_back(n[i]);
    }
  }
  text(shown);
}

void console::integer(std::int16_t value) {
  separate(last_item::other);
  char digits[8];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  pad_left(buffer_, 6, {digits, static_cast<std::size_t>(end - digits)});
}

void console::real(float value) {
  separate(last_item::other);
  append_console_real(buffer_, value);
}

void console::end_line() {
  buffer_.push_back('\n');
  line_done();
}

void console::text_line(std::string_view t) {
  const std::size_t at = buffer_.size();
  buffer_.resize(at + t.size() + 2);
  char* p = buffer_.data() + at;
  p[0] = ' ';
  std::memcpy(p + 1, t.data(), t.size());
  p[t.size() + 1] = '\n';
  line_done();
}

void console::write(std::string_view bytes) {
  buffer_.append(bytes);
  last_ = last_item::none;
  if (fd_ >= 0 && buffer_.size() >= console_chunk) flush();
}

void console::flush() {
  if (fd_ < 0) return;
  const int e = write_all(fd_, buffer_);
  buffer_.clear();  // written, or lost: not tried again at the end of the run
  if (e != 0) fail({std::string(console_name)}, "cannot write a console line: " + system_reason(e));
}

void console::flush_quietly() noexcept {
  try {
    flush();
  } catch (...) {
    buffer_.clear();
  }
}

void append_console_real(std::string& out, float value) {
  if (std::isnan(value)) return pad_left(out, 16, "NaN");
  if (std::isinf(value)) return pad_left(out, 16, value < 0 ? "-Infinity" : "Infinity");
  if (std::fpclassify(value) == FP_ZERO) {
    pad_left(out, 12, std::signbit(value) ? "-0.00000000" : "0.00000000");
    out.append(4, ' ');
    return;
  }
  // Nine significant digits of the exact value; the decimal exponent of the
  // rounded value decides between the fixed and the exponent form.
  char text[48];
  const double exact = static_cast<double>(value);
  std::snprintf(text, sizeof text, "%.8E", exact);
  const char* e = text;
  while (*e != 'E') ++e;
  const int exponent = std::atoi(e + 1);
  if (exponent >= -1 && exponent <= 8) {
    const int n = std::snprintf(text, sizeof text, "%#.*f", 8 - exponent, exact);  // # keeps the point
    pad_left(out, 12, {text, static_cast<std::size_t>(n)});
    out.append(4, ' ');
    return;
  }
  pad_left(out, 16, text);
}

void pause_after_line(run_io& io, int seconds) {
  io.out.flush();
  if (io.pause) io.pause(seconds);
}

void report_failure(std::string_view program, std::string_view message) noexcept {
  try {
    std::string line(program);
    line += ": ";
    line += printable(message);
    line += '\n';
    // Built whole first, so the line is written at once even when stderr is shared.
    write_all(2, line);
  } catch (...) {
    // Out of memory while building one line: nothing more can be said.
  }
}

}  // namespace modelio
