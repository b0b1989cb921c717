// Every program's command line, run for real: asking for help or the version
// prints, exits 0 and leaves the working directory exactly as it was; a
// directory given is the one the run works in.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "example_workspace.hpp"
#include "run_binary.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::run_program;
using testsupport::temp_workspace;

// Every file below `root` with its content and modification time.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).string();
    const auto stamp = std::to_string(entry.last_write_time().time_since_epoch().count());
    files[name] = entry.is_regular_file() ? stamp + "\n" + temp_workspace::read_file(entry.path()) : stamp;
  }
  return files;
}

TEST(Command, HelpAndVersionTouchNothing) {
  temp_workspace ws(false);
  ws.copy_from(testsupport::example_dir());
  ws.make_dir("Input/Substitutes");
  const auto before = snapshot(ws.root());
  for (const std::string program : {"ghgtally", "fuelswap", "ghgcheck", "ghgreport", "ghguncertainty"}) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"ignored", "--help"}, {"-x", "--help"}}) {
      SCOPED_TRACE(program + " " + args.back());
      const auto r = run_program(program, ws.root(), args);
      EXPECT_EQ(r.status, 0);
      EXPECT_TRUE(r.out.starts_with("Usage: " + program)) << r.out;
      EXPECT_EQ(r.err, "");
    }
    const auto r = run_program(program, ws.root(), {"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(std::regex_match(r.out, std::regex(program + " [0-9]+\\.[0-9]+(\\.[0-9]+)?\n"))) << r.out;
    EXPECT_EQ(r.err, "");
  }
  EXPECT_EQ(snapshot(ws.root()), before);
}

// Sets an environment variable for the length of a scope; the programs the
// test starts inherit it.
class environment_setting {
 public:
  environment_setting(const char* name, const char* value) : name_(name) { ::setenv(name, value, 1); }
  environment_setting(const environment_setting&) = delete;
  environment_setting& operator=(const environment_setting&) = delete;
  ~environment_setting() { ::unsetenv(name_); }

 private:
  const char* name_;
};

TEST(Command, FuelswapPauseSetting) {
  temp_workspace ws(false);
  ws.copy_from(testsupport::example_dir());
  ws.make_dir("Input/Substitutes");
  {
    // No pause at all: the whole example in moments, the same lines and files.
    const environment_setting none("FUELSWAP_PAUSE_SECONDS", "0");
    const auto r = run_program("fuelswap", ws.root());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, temp_workspace::read_file(testsupport::example_golden_dir() / "fuelswap.stdout"));
    const auto check = run_program("ghgcheck", ws.root());
    EXPECT_NE(check.out.find("ghgcheck: note: fuelswap will pause 0 seconds in all: 0 after the count line, "
                             "0 per sub-project and 0 per year\n"),
              std::string::npos)
        << check.out;
  }
  fs::remove_all(ws.root() / "Input/Substitutes");
  ws.make_dir("Input/Substitutes");
  for (const char* bad : {"", "-1", "1.5", "5s", "100000"}) {
    SCOPED_TRACE(bad);
    const environment_setting setting("FUELSWAP_PAUSE_SECONDS", bad);
    for (const std::string program : {"fuelswap", "ghgcheck"}) {
      const auto r = run_program(program, ws.root());
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, program + ": FUELSWAP_PAUSE_SECONDS is \"" + bad +
                           "\": give the pause as a whole number of seconds from 0 to 86400\n");
    }
    EXPECT_TRUE(fs::is_empty(ws.root() / "Input/Substitutes"));
    // A check for ghgtally alone does not need fuelswap's setting.
    const auto check = run_program("ghgcheck", ws.root(), {"--program", "ghgtally"});
    EXPECT_EQ(check.status, 0) << check.err;
  }
}

// Both writing programs started from a directory that is itself a complete
// workspace: a run that ignored DIR would succeed there. Given ws, each
// prints what it prints in ws, writes into ws alone, and names a file of ws
// in its message as ws/...; an argument that is no directory (or two) stops
// it before anything is read or written.
TEST(Command, GhgtallyAndFuelswapWorkInTheDirectoryGiven) {
  temp_workspace outer(false);
  const fs::path example = testsupport::example_dir();
  const fs::path golden = testsupport::example_golden_dir();
  outer.copy_from(example);
  outer.make_dir("Input/Substitutes");
  fs::copy(example, outer.root() / "ws", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  outer.make_dir("ws/Input/Substitutes");
  outer.write("a-file", "");
  const environment_setting no_pause("FUELSWAP_PAUSE_SECONDS", "0");

  const auto outside_ws = [&] {
    auto files = snapshot(outer.root());
    std::erase_if(files, [](const auto& f) { return f.first.starts_with("ws"); });
    return files;
  };
  const auto before = outside_ws();
  for (const std::string program : {"ghgtally", "fuelswap"}) {
    SCOPED_TRACE(program);
    const auto r = run_program(program, outer.root(), {"ws"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, temp_workspace::read_file(golden / (program + ".stdout")));
  }
  EXPECT_EQ(outside_ws(), before);
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(golden)) {
    if (!entry.is_regular_file() || entry.path().extension() == ".stdout") continue;
    const auto relative = fs::relative(entry.path(), golden);
    EXPECT_EQ(outer.read("ws" / relative), temp_workspace::read_file(entry.path())) << relative;
    ++files;
  }
  EXPECT_EQ(files, 15);

  const auto everything = snapshot(outer.root());
  struct refusal {
    std::vector<std::string> args;
    std::string message;  // after "PROGRAM: "
  };
  const refusal refusals[] = {
      {{"not-a-dir"}, "not-a-dir: cannot enter the working directory: No such file or directory"},
      {{"a-file"}, "a-file: cannot enter the working directory: Not a directory"},
      {{"ws", "."}, "one working directory at a time: \"ws\", then \".\" (PROGRAM --help tells how to use it)"},
      {{"--quiet"}, "unknown option \"--quiet\" (PROGRAM --help tells how to use it)"},
  };
  for (const std::string program : {"ghgtally", "fuelswap"}) {
    for (const refusal& c : refusals) {
      SCOPED_TRACE(program + " " + c.args.front());
      const auto r = run_program(program, outer.root(), c.args);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.out, "");
      std::string message = c.message;
      if (const auto at = message.find("PROGRAM"); at != std::string::npos) message.replace(at, 7, program);
      EXPECT_EQ(r.err, program + ": " + message + "\n");
    }
  }
  EXPECT_EQ(snapshot(outer.root()), everything);

  fs::remove(outer.root() / "ws/Processing/numyears.txt");
  for (const std::string program : {"ghgtally", "fuelswap"}) {
    const auto r = run_program(program, outer.root(), {"ws"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, program + ": ws/Processing/numyears.txt: cannot open for reading: No such file or directory\n");
  }
}

}  // namespace
