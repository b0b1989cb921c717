// The command line every program shares: help and version win, then the
// options of the program, then at most one directory.

#include <gtest/gtest.h>

#include <array>
#include <string_view>
#include <vector>

#include "modelio/command_line.hpp"
#include "modelio/workspace.hpp"

namespace {

using action = modelio::command_line::action;

// One option with a value and one flag, so that both kinds of option are exercised. The array has
// static storage because the command_spec below keeps only a span over it.
constexpr std::array<modelio::option_spec, 2> options{{{"--unit", "TEXT"}, {"--quiet", ""}}};
const modelio::command_spec with_directory{"prog", "usage", true, options};
// Neither a directory nor options: the combination for which the parser returns before it looks at
// ordinary arguments.
const modelio::command_spec no_arguments{"prog", "usage"};

TEST(CommandLine, HelpAndVersionWinThenOptionsThenOneDirectory) {
  // The third column is the expected directory for run and the expected problem for refuse; for
  // help and version it is not compared.
  const struct {
    std::vector<std::string_view> args;
    action what;
    const char* directory_or_problem;
  } cases[] = {
      {{}, action::run, "."},
      {{"ws"}, action::run, "ws"},
      {{"-"}, action::run, "-"},
      {{"--", "-ws"}, action::run, "-ws"},
      {{"--", "--help"}, action::run, "--help"},
      {{"ws", "--help"}, action::help, ""},
      {{"-x", "--help"}, action::help, ""},  // help, even after a wrong option
      {{"-h"}, action::help, ""},
      {{"--version", "a", "b"}, action::version, ""},
      {{"--unit", "kt", "ws"}, action::run, "ws"},
      {{"--unit=kt"}, action::run, "."},
      {{"a", "b"}, action::refuse, "one working directory at a time: \"a\", then \"b\""},
      {{"-x", "ws"}, action::refuse, "unknown option \"-x\""},
      {{"--dir=ws"}, action::refuse, "unknown option \"--dir=ws\""},
      {{"ws", "--unit"}, action::refuse, "--unit needs a value (--unit TEXT)"},
      {{"--quiet=yes"}, action::refuse, "--quiet takes no value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.directory_or_problem);
    const auto line = modelio::parse_command_line(with_directory, c.args);
    EXPECT_EQ(line.what, c.what);
    if (c.what == action::run) {
      EXPECT_EQ(line.directory, c.directory_or_problem);
    } else if (c.what == action::refuse) {
      EXPECT_EQ(line.problem, c.directory_or_problem);
    }
  }
  // Both spellings of a value, with a flag between them: all three options are kept in order, and
  // the lookup has to pick the later "kt" over "t".
  const auto line = modelio::parse_command_line(with_directory, std::vector<std::string_view>{
                                                                    "--unit", "t", "--quiet", "--unit=kt"});
  // An assertion that ends the test, since the next line dereferences the pointer.
  ASSERT_NE(line.value("--unit"), nullptr);
  EXPECT_EQ(*line.value("--unit"), "kt");  // the last one given
  EXPECT_TRUE(line.has("--quiet"));
  EXPECT_EQ(line.value("--other"), nullptr);
}

TEST(CommandLine, ProgramsWithoutArgumentsIgnoreAllButHelpAndVersion) {
  using args = std::vector<std::string_view>;
  // With the other spec this line would be refused at "-x"; here even the --unit without a value
  // does no harm.
  EXPECT_EQ(modelio::parse_command_line(no_arguments, args{"-x", "ws", "--unit"}).what, action::run);
  EXPECT_EQ(modelio::parse_command_line(no_arguments, args{"ws", "--help"}).what, action::help);
  EXPECT_EQ(modelio::parse_command_line(no_arguments, args{"--version"}).what, action::version);
  // The search for help stops at "--", so the --help after it is one more ignored argument.
  EXPECT_EQ(modelio::parse_command_line(no_arguments, args{"--", "--help"}).what, action::run);
}

// Null gives the default of 5 seconds; 0 and 86400 are the two ends of the accepted range, and
// both belong to it.
TEST(PauseSetting, AWholeNumberOfSecondsOrAProblem) {
  EXPECT_EQ(modelio::pause_seconds_from(nullptr).seconds, 5);
  EXPECT_EQ(modelio::pause_seconds_from("0").seconds, 0);
  EXPECT_EQ(modelio::pause_seconds_from("86400").seconds, 86400);
  // Each text breaks the rule in its own way: empty, a sign, a fraction, a leading blank, a
  // trailing letter, one above the upper end, and 20 digits that exceed even an unsigned 64-bit
  // integer, so an overflow must end as a problem and not as a wrapped number.
  for (const char* bad : {"", "-1", "2.5", " 3", "3s", "86401", "99999999999999999999"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(modelio::pause_seconds_from(bad).problem.empty());
  }
  EXPECT_EQ(modelio::pause_seconds_from("x1").problem,
            "FUELSWAP_PAUSE_SECONDS is \"x1\": give the pause as a whole number of seconds from 0 to 86400");
}

}  // namespace
