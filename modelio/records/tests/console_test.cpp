/*
 * Pins down the console's exact bytes and the moment they leave its buffer. The first tests
 * compare formatted lines and reals in memory. The later ones give the console a file, a pipe or a
 * pseudo-terminal and read back what has arrived, before and after a pause, a full buffer or a
 * flush. In those tests the descriptor has to stay open until the console using it is gone.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <limits>
#include <string>
#include <vector>

#include "modelio/console.hpp"
#include "modelio/fixed_text.hpp"
#include "temp_workspace.hpp"

namespace {

// Text starts after one blank and neighbouring texts abut, an integer fills seven columns, and a
// real has a blank between it and the text on either side. The 21 bytes of the file name are
// padded to 24.
TEST(Console, LinesJoinItemsByTheirKinds) {
  modelio::console out;
  modelio::console_line(out, "Sub-project(s) detected:", std::int16_t{3});
  modelio::console_line(out, "Substituted Oil:", 123.5f, " bbls.");
  modelio::console_line(out, "Preparing main output file:", modelio::text24("Production/totl_a.txt"));
  modelio::console_line(out, std::int16_t{-2}, std::int16_t{12345});
  modelio::console_line(out, "Sub-projects detected:", std::int16_t{-32768});
  EXPECT_EQ(out.captured(),
            " Sub-project(s) detected:      3\n"
            " Substituted Oil:   123.500000      bbls.\n"
            " Preparing main output file:Production/totl_a.txt   \n"
            "     -2  12345\n"
            " Sub-projects detected: -32768\n");
}

std::string real_form(float v) {
  std::string s;
  modelio::append_console_real(s, v);
  return s;
}

// Zero and magnitudes from 0.1 up to, but not including, 1e9 take the fixed form with four
// trailing blanks; others take an exponent. The cases sit on both sides of each border: 999999936
// is the largest float below 1e9, and 0.099999994 the one just below 0.1f.
TEST(Console, RealsInSixteenColumnsWithNineDigits) {
  const struct {
    float value;
    const char* expected;
  } cases[] = {
      {123.5f, "  123.500000    "},
      {0.0f, "  0.00000000    "},
      {588.620667f, "  588.620667    "},
      {7397.37354f, "  7397.37354    "},
      {3000.0f, "  3000.00000    "},
      {0.5f, " 0.500000000    "},
      {0.1f, " 0.100000001    "},
      {-0.25f, "-0.250000000    "},
      {999999936.0f, "  999999936.    "},
      {1.0e9f, "  1.00000000E+09"},
      {-1.0e9f, " -1.00000000E+09"},
      {0.099999994f, "  9.99999940E-02"},
      {0x1p-149f, "  1.40129846E-45"},
      {3.4028235e38f, "  3.40282347E+38"},
      {16777216.0f, "  16777216.0    "},
      {std::numeric_limits<float>::infinity(), "        Infinity"},
      {-std::numeric_limits<float>::infinity(), "       -Infinity"},
      {std::numeric_limits<float>::quiet_NaN(), "             NaN"},
  };
  for (const auto& c : cases) EXPECT_EQ(real_form(c.value), c.expected) << c.value;
}

// A console on a scratch file: what has reached the file is what a person
// watching standard output has seen.
struct console_on_file {
  // Must stay ahead of fd: members are built in this order, and the relative open has to land
  // where ws.read looks.
  testsupport::temp_workspace ws;
  int fd = ::open("console.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  std::string seen() const { return ws.read("console.txt"); }
  ~console_on_file() { ::close(fd); }
};

TEST(Console, PauseComesAfterTheLineIsFlushed) {
  console_on_file file;
  ASSERT_GE(file.fd, 0);
  std::vector<std::string> seen_at_pause;
  {
    modelio::console out(file.fd);
    // The callback stands in for the sleep and records the file as it is at that moment, so a line
    // still in the buffer would be absent from the record.
    modelio::run_io io{out, [&](int s) { seen_at_pause.push_back(file.seen() + std::to_string(s)); }};
    modelio::console_line(out, "Calculating substituted production.");
    modelio::pause_after_line(io, 5);
    modelio::console_line(out, "Substituted Oil:", 1.0f, " bbls.");
    modelio::pause_after_line(io, 5);
  }
  EXPECT_EQ(seen_at_pause, (std::vector<std::string>{
                               " Calculating substituted production.\n5",
                               " Calculating substituted production.\n Substituted Oil:   1.00000000      bbls.\n5"}));
}

// Lines wait in memory until 1 MiB of them is there; then all of them go
// out at once, the last line whole.
TEST(Console, AFullBufferIsWrittenOut) {
  console_on_file file;
  ASSERT_GE(file.fd, 0);
  modelio::console out(file.fd);
  // The console adds a leading blank and a newline to the 1022 bytes.
  const std::string text(1022, 'x');  // a line of 1024 bytes
  for (int i = 0; i < 1023; ++i) modelio::console_line(out, text);
  modelio::console_line(out, "Substituted Oil:", 1.0f, " bbls.");
  // 1023 lines of 1024 bytes and one of 42 make 1047594 bytes, 982 short of 1 MiB, so nothing is
  // out yet. The next line crosses the limit.
  EXPECT_EQ(file.seen(), "");
  modelio::console_line(out, text);
  const std::string seen = file.seen();
  EXPECT_EQ(seen.size(), 1023u * 1024u + 42u + 1024u);
  EXPECT_EQ(seen.substr(seen.size() - 1024 - 42, 42), " Substituted Oil:   1.00000000      bbls.\n");
  // The buffer was emptied with the last line included, so a flush has nothing to add.
  out.flush();
  EXPECT_EQ(file.seen(), seen);
}

}  // namespace

// A console on a terminal (here a pseudo-terminal) against one on a pipe:
// each line reaches the terminal at once and a name's control characters
// are shown as escapes; the pipe gets the bytes as they are, at the flush.
namespace {

// Reads until nothing is waiting. The descriptor must be non-blocking, or the last read would hang
// instead of returning -1.
std::string drain(int fd) {
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
  return got;
}

}  // namespace

TEST(Console, OnATerminalEachLineAtOnceAndNamesEscaped) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) GTEST_SKIP() << "no pseudo-terminal";
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  termios raw{};
  ::tcgetattr(terminal, &raw);
  ::cfmakeraw(&raw);  // no echo, no line-ending translation
  ::tcsetattr(terminal, TCSANOW, &raw);
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  int pipe_fds[2];
  ASSERT_EQ(::pipe2(pipe_fds, O_NONBLOCK), 0);

  // Holds a tab, an escape byte, a two-byte control character and a printable two-byte letter; the
  // terminal shows the letter unchanged. The name is 19 bytes, so five blanks of padding follow,
  // counted before escaping.
  const modelio::text24 name("Pr/a\tb\x1b[31m\xc2\x85\xc3\xa9.txt");
  {
    modelio::console tty(terminal);
    modelio::console piped(pipe_fds[1]);
    for (modelio::console* c : {&tty, &piped}) modelio::console_line(*c, "Matching production file:  ", name);
    EXPECT_EQ(drain(master), " Matching production file:  Pr/a\\tb\\x1b[31m\\xc2\\x85\xc3\xa9.txt     \n");
    EXPECT_EQ(drain(pipe_fds[0]), "");  // kept in the buffer
    piped.flush();
    EXPECT_EQ(drain(pipe_fds[0]), " Matching production file:  " + std::string(name.view()) + "\n");
  }
  // Closed after the inner block, when both consoles have been destroyed.
  for (const int fd : {master, terminal, pipe_fds[0], pipe_fds[1]}) ::close(fd);
}
