// The real ghgcheck as a command: its arguments, the directory it is given,
// where its findings point, its note and summary, and its exit status.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "broken_workspaces.hpp"
#include "example_workspace.hpp"
#include "run_binary.hpp"

namespace {

using namespace ghgchecktest;
using testsupport::run_program;

TEST(Command, HelpSaysHowToUseIt) {
  temp_workspace ws(false);
  for (const char* option : {"--help", "-h"}) {
    const auto r = run_program("ghgcheck", ws.root(), {option});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with("Usage: ghgcheck [--program NAME] [--accept-warnings] [DIR]\n"
                                  "       ghgcheck --help | -h | --version\n"))
        << r.out;
    EXPECT_NE(r.out.find("Exit status: 0 when nothing or only notes were found, 1 when an error or a\nwarning"),
              std::string::npos);
    EXPECT_EQ(r.err, "");
  }
}

TEST(Command, CannotRunIsStatusTwoWithOneMessage) {
  temp_workspace ws(false);
  ws.write("a_file", "x\n");
  ws.make_dir("one");
  ws.make_dir("two");
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"-x"}, "ghgcheck: unknown option \"-x\" (ghgcheck --help tells how to use it)\n"},
      {{"one", "two"},
       "ghgcheck: one working directory at a time: \"one\", then \"two\" (ghgcheck --help tells how to use it)\n"},
      {{"nowhere"}, "ghgcheck: nowhere: cannot enter the working directory: No such file or directory\n"},
      {{"a_file"}, "ghgcheck: a_file: cannot enter the working directory: Not a directory\n"},
      {{""}, "ghgcheck: (blank file name): cannot enter the working directory: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    const auto r = run_program("ghgcheck", ws.root(), c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.out, "");
  }
}

TEST(Command, AReportThatCannotBeWrittenIsStatusTwo) {
  temp_workspace ws(false);
  write_base(ws);
  const auto r = run_program("ghgcheck", ws.root(), {}, " >/dev/full");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "ghgcheck: standard output: cannot write a console line: No space left on device\n");
}

TEST(Command, CleanDirectoryGivesTheNoteAndTheSummaryOnly) {
  temp_workspace ws(false);
  write_base(ws);
  const auto r = run_program("ghgcheck", ws.root());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "ghgcheck: note: fuelswap will pause 65 seconds (1 min 5 s) in all: 5 after the count line, "
            "10 per sub-project and 10 per year\n"
            "ghgcheck: 0 errors, 0 warnings, 12 files read, 2 sub-projects\n");
}

// Exit status like a linter: a warning fails the check unless it is
// accepted; an error always does.
TEST(Command, WarningsFailTheCheckUnlessAccepted) {
  temp_workspace ws(false);
  write_base(ws);
  ws.write("Onsite/onem_b.txt", onsite_b_in_2017);
  EXPECT_EQ(run_program("ghgcheck", ws.root()).status, 1);
  const auto accepted = run_program("ghgcheck", ws.root(), {"--accept-warnings"});
  EXPECT_EQ(accepted.status, 0) << accepted.out;
  EXPECT_TRUE(accepted.out.ends_with("ghgcheck: 0 errors, 1 warning, 12 files read, 2 sub-projects\n")) << accepted.out;

  ws.write("Processing/numyears.txt", "  2\n  x\n");
  EXPECT_EQ(run_program("ghgcheck", ws.root(), {"--accept-warnings"}).status, 1);
}

// A check for one program: what only the other one reads or writes is left
// alone, so a workspace without Input/Substitutes/ passes before ghgtally.
TEST(Command, ProgramOptionChecksForOneProgram) {
  temp_workspace ws(false);
  write_base(ws);
  fs::remove_all(ws.root() / "Input");
  ws.write("Onsite/onem_b.txt", onsite_b_in_2017);
  ws.write("Processing/substitution_rates.txt", "Substitute\n");

  const auto tally = run_program("ghgcheck", ws.root(), {"--program", "ghgtally", "--accept-warnings"});
  EXPECT_EQ(tally.status, 0) << tally.out;
  EXPECT_EQ(tally.out,
            "Onsite/onem_b.txt:2:1: warning: [GC405] year \"2017\" differs from \"2016\" at Production/prod_b.txt:2, the "
            "production record it is paired with (ghgtally writes the production year); years differ in 1 of 2 "
            "positions [ghgtally]\n"
            "ghgcheck: 0 errors, 1 warning, 11 files read, 2 sub-projects\n");

  const auto swap = run_program("ghgcheck", ws.root(), {"--program=fuelswap"});
  EXPECT_EQ(swap.status, 1);
  EXPECT_EQ(swap.out.find("Onsite/"), std::string::npos) << "fuelswap does not read the onsite-emission files";
  EXPECT_NE(swap.out.find("Processing/substitution_rates.txt:2:1: error: [GC102] record 2 (data line 1) is missing"),
            std::string::npos)
      << swap.out;
  EXPECT_NE(swap.out.find("its directory \"Input/Substitutes\" does not exist [fuelswap]"), std::string::npos);
  EXPECT_TRUE(swap.out.ends_with("ghgcheck: 3 errors, 0 warnings, 6 files read, 2 sub-projects\n")) << swap.out;

  const auto both = run_program("ghgcheck", ws.root());
  EXPECT_EQ(both.status, 1);
  EXPECT_NE(both.out.find("[ghgtally]"), std::string::npos);
  EXPECT_NE(both.out.find("[fuelswap]"), std::string::npos);

  const auto wrong = run_program("ghgcheck", ws.root(), {"--program", "ghgreport"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.out, "");
  EXPECT_EQ(wrong.err,
            "ghgcheck: --program takes ghgtally, fuelswap or ghguncertainty, not \"ghgreport\" (ghgcheck --help tells "
            "how to use it)\n");
}

// The same faults checked from inside the directory and from its parent:
// findings point at the files as seen from where ghgcheck was started, the
// names in the messages stay those of the working directory, and a file
// named by an absolute path is shown as it is.
TEST(Command, FindingsPointAtFilesFromWhereItWasStarted) {
  temp_workspace parent(false);
  const fs::path dir = parent.root() / "runs" / "2024";
  fs::create_directories(dir);
  // An absolute production name within 24 characters: /tmp/XXXXXX/prod_b.txt,
  // whose stage files would go to /tmp and its substituted file to Input/Substitutes//prod_b.txt.
  std::string far_dir = "/tmp/XXXXXX";
  if (::mkdtemp(far_dir.data()) == nullptr) GTEST_SKIP() << "no folder can be made in /tmp";
  struct removed {
    std::string dir;
    ~removed() { fs::remove_all(dir); }
  } cleanup{far_dir};
  const std::string far = far_dir + "/prod_b.txt";
  std::ofstream(far) << annual_line("2015", 500, 90000, 0);
  {
    temp_workspace staging(false);
    write_base(staging);
    staging.write("Processing/project_areas.txt",
                  "Onsite/onem_a.txt\nOnsite/onem_b.txt\nProduction/prod_a.txt\n" + far + "\n");
    staging.write("Production/prod_a.txt", production_a_unreadable);
    fs::copy(staging.root(), dir, fs::copy_options::recursive);
  }
  // Relative names get the folder given; the absolute one stands as it is.
  // Its stage tag lands inside the folder's name, which is worth a warning.
  // The four stage files land in /tmp, outside the working directory.
  const auto outside_warnings = [&](const std::string& prefix) {
    std::string lines;
    for (const char* tag : {"totl", "upst", "mdst", "dnst"})
      lines += prefix + "Processing/project_areas.txt:4:1: warning: [GC114] " + tag + " stage file \"" + far_dir + tag +
               "d_b.txt\": lies outside the working directory [ghgtally]\n";
    return lines;
  };
  const auto body_in = [&](const std::string& prefix) {
    return prefix + "Production/prod_a.txt:2:5: error: [GC103] oil produced: found \" x\" where F13.0 expects a number\n" + prefix +
           "Processing/project_areas.txt:4:1: warning: [GC305] production file name \"" + far +
           "\" has no '/' in column 11, so the stage tag in columns 12-15 lands inside a name: its total stage file would be \"" +
           far_dir + "totld_b.txt\"; keep the folder in columns 1-11 (Production/prod_NAME.txt), or, if the production "
                     "names come first in the list, put the onsite-emission names first [ghgtally]\n" +
           outside_warnings(prefix) + far +
           ":2:1: error: [GC102] record 2 is missing: the file ends after 1 record, and Processing/numyears.txt:2 gives 2 years\n";
  };
  const std::string body = body_in("");
  const std::string summary = "ghgcheck: 2 errors, 5 warnings, 12 files read, 2 sub-projects\n";

  const auto inside = run_program("ghgcheck", dir);
  EXPECT_EQ(inside.status, 1);
  EXPECT_TRUE(inside.out.starts_with(body)) << inside.out;
  EXPECT_TRUE(inside.out.ends_with(
      "ghgcheck: note: fuelswap would pause 25 seconds before it stops at Production/prod_a.txt:2:5; "
      "a complete run pauses 65 seconds (1 min 5 s)\n" +
      summary))
      << inside.out;

  for (const char* given : {"runs/2024", "runs/2024/"}) {
    const auto outside = run_program("ghgcheck", parent.root(), {given});
    EXPECT_EQ(outside.status, 1);
    EXPECT_TRUE(outside.out.starts_with(body_in("runs/2024/"))) << outside.out;
    EXPECT_TRUE(outside.out.ends_with("before it stops at runs/2024/Production/prod_a.txt:2:5; "
                                      "a complete run pauses 65 seconds (1 min 5 s)\n" +
                                      summary))
        << outside.out;
  }
  const auto after_dashes = run_program("ghgcheck", parent.root(), {"--", "runs/2024"});
  EXPECT_EQ(after_dashes.status, 1);
  EXPECT_TRUE(after_dashes.out.starts_with(body_in("runs/2024/"))) << after_dashes.out;
}

TEST(Command, ExampleWorkspaceIsCleanAndLeftAsItWas) {
  temp_workspace ws(false);
  ws.copy_from(testsupport::example_dir());
  const auto before = snapshot(ws.root());
  const auto r = run_program("ghgcheck", ws.root());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "ghgcheck: note: fuelswap will pause 375 seconds (6 min 15 s) in all: 5 after the count line, "
            "10 per sub-project and 10 per year\n"
            "ghgcheck: 0 errors, 0 warnings, 15 files read, 3 sub-projects\n");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(snapshot(ws.root()) == before);
}

// The small fixture holds values the programs write as asterisks, Infinity
// and NaN; its outputs, made by the independent reference model, are kept
// under tests/golden/small. Every output with such fields has one finding at
// its first such year with the number of such years, and no other output has
// one: an error where asterisks hide a number, a warning where a zero total
// gives Infinity or NaN.
TEST(Command, ValueFindingsMatchTheOutputsOfTheProgramsAsKept) {
  temp_workspace ws(false);
  ws.copy_from(testsupport::source_dir() / "tests/fixtures/small");
  const auto r = run_program("ghgcheck", ws.root(), {"--accept-warnings"});
  EXPECT_EQ(r.status, 1) << r.out;

  std::map<std::string, std::pair<long, long>> warned;  // output -> first line, years
  std::set<std::string> with_asterisks;                 // outputs whose finding is an error
  const std::regex value_warning(R"re(^[^:]+:(\d+):1: (error: \[GC406\]|warning: \[GC407\]) year "[^"]*" would be written to "([^"]+)" with .*; )re"
                                 R"re(such values in (\d+) of \d+ years \[(ghgtally|fuelswap)\]$)re");
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_match(line, m, value_warning)) {
      warned[m[3]] = {std::stol(m[1]), std::stol(m[4])};
      if (m[2].str().starts_with("error")) with_asterisks.insert(m[3]);
    }
  }

  std::map<std::string, std::pair<long, long>> kept;
  std::set<std::string> kept_with_asterisks;
  const fs::path golden = testsupport::source_dir() / "tests/golden/small";
  for (const auto& entry : fs::recursive_directory_iterator(golden)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".txt") continue;
    std::istringstream records(temp_workspace::read_file(entry.path()));
    long line_number = 0;
    for (std::string record; std::getline(records, record);) {
      ++line_number;
      const std::string values = record.substr(4);
      if (values.find('*') == std::string::npos && values.find("NaN") == std::string::npos &&
          values.find("Infinity") == std::string::npos)
        continue;
      const std::string output = fs::relative(entry.path(), golden).string();
      if (values.find('*') != std::string::npos) kept_with_asterisks.insert(output);
      auto& k = kept[output];
      if (k.second == 0) k.first = line_number;
      ++k.second;
    }
  }
  EXPECT_FALSE(kept.empty());
  EXPECT_EQ(warned, kept);
  EXPECT_FALSE(kept_with_asterisks.empty());
  EXPECT_EQ(with_asterisks, kept_with_asterisks);
}

}  // namespace

namespace {

using namespace ghgchecktest;
using testsupport::run_program;

// A workspace with one warning (years that differ) and, when asked, one error.
void write_with_a_warning(const temp_workspace& ws, bool with_error = false) {
  write_base(ws);
  ws.write("Onsite/onem_b.txt", onsite_b_in_2017);
  if (with_error) ws.write("Production/prod_a.txt", production_a_unreadable);
}

const std::string years_differ =
    "Onsite/onem_b.txt:2:1: %s: [GC405] year \"2017\" differs from \"2016\" at Production/prod_b.txt:2, the "
    "production record it is paired with (ghgtally writes the production year); years differ in 1 of 2 "
    "positions [ghgtally]";

std::string with_severity(std::string line, const std::string& severity) {
  line.replace(line.find("%s"), 2, severity);
  return line;
}

// An accepted warning is a note with its reason and stops nothing. Its
// entry names the file as the working directory does, or as ghgcheck
// printed the location (pasted): behind the directory given on the command
// line, by an absolute path or one relative to the working directory or a
// folder above it, through a link to the working directory, with the line,
// the line and column, or neither (every line), also with the location's
// closing ':'. A check for ghgtally alone accepts the same. In each spelling
// {ws} is the working directory's name and {abs} its absolute path; `from`
// is where the check runs ("ws": in it, "parent": beside it, "link": in a
// folder with a link "link" to it), `dir` the directory it is given.
TEST(Acceptance, AnAcceptedWarningIsANoteAndStopsNothing) {
  const struct {
    const char* place;
    const char* from;
    const char* dir;  // none when empty
    bool ghgtally_alone = false;
  } cases[] = {
      {"Onsite/onem_b.txt:2", "ws", ""},
      {"Onsite/onem_b.txt", "ws", ""},
      {"Onsite/onem_b.txt:2:1", "ws", ""},
      {"Onsite/onem_b.txt:2:1:", "ws", ""},
      {"./Onsite/onem_b.txt:2", "ws", ""},
      {"../{ws}/Onsite/onem_b.txt:2:1", "ws", ""},
      {"{abs}/Onsite/onem_b.txt:2:1", "ws", ""},
      {"{ws}/Onsite/onem_b.txt:2:1:", "parent", "{ws}"},
      {"{ws}/Onsite/onem_b.txt", "parent", "{ws}"},
      {"./{ws}/Onsite/onem_b.txt:2:1", "parent", "./{ws}/"},
      {"./{ws}/Onsite/onem_b.txt:2", "parent", "{ws}"},
      {"{ws}/Onsite/onem_b.txt:2:1", "ws", ""},
      {"{abs}/Onsite/onem_b.txt:2:1", "parent", "{abs}"},
      {"link/Onsite/onem_b.txt:2:1", "link", "link"},
      {"{abs}/../{ws}/Onsite/onem_b.txt:2", "link", "link"},
      {"{ws}/Onsite/onem_b.txt:2:1", "parent", "{ws}", true},
      {"../{ws}/Onsite/onem_b.txt", "ws", "", true},
  };
  for (const auto& c : cases) {
    temp_workspace ws(false);
    temp_workspace beside(false);  // holds the link
    write_with_a_warning(ws);
    fs::create_directory_symlink(ws.root(), beside.root() / "link");
    const auto filled = [&](std::string text) {
      for (const auto& [mark, value] :
           {std::pair<std::string, std::string>{"{ws}", ws.root().filename().string()}, {"{abs}", ws.root().string()}})
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark))
          text.replace(at, mark.size(), value);
      return text;
    };
    const std::string place = filled(c.place);
    const std::string dir = filled(c.dir);
    SCOPED_TRACE(place + " from " + c.from + (dir.empty() ? "" : " with " + dir));
    ws.write("Processing/accepted_findings.txt", "# looked at with the client\n\nGC405  " + place +
                                                     "   the 2017 survey stands in for 2016\n");
    std::vector<std::string> args;
    if (c.ghgtally_alone) args = {"--program", "ghgtally"};
    if (!dir.empty()) args.push_back(dir);
    const fs::path from = std::string_view(c.from) == "ws"       ? ws.root()
                          : std::string_view(c.from) == "parent" ? ws.root().parent_path()
                                                                 : beside.root();
    const auto r = run_program("ghgcheck", from, args);
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string prefix = dir.empty() ? "" : dir.ends_with('/') ? dir
                                                                     : dir + "/";
    const std::string accepted =
        prefix + with_severity(years_differ, "note") + " (accepted: the 2017 survey stands in for 2016)\n";
    if (c.ghgtally_alone) {
      EXPECT_EQ(r.out, accepted + "ghgcheck: 0 errors, 0 warnings, 1 accepted, 12 files read, 2 sub-projects\n");
    } else {
      EXPECT_EQ(r.out, accepted +
                           "ghgcheck: note: fuelswap will pause 65 seconds (1 min 5 s) in all: 5 after the count "
                           "line, 10 per sub-project and 10 per year\n"
                           "ghgcheck: 0 errors, 0 warnings, 1 accepted, 13 files read, 2 sub-projects\n");
    }
  }
}

// Entries that accept nothing are warnings of their own, in line order: a
// line, a file or a code that is not the finding's, an error (which stays an
// error, also with --accept-warnings), an unknown code, an entry without its reason.
TEST(Acceptance, EntriesThatAcceptNothingAreWarnings) {
  temp_workspace ws(false);
  write_with_a_warning(ws, true);
  ws.write("Processing/accepted_findings.txt",
           "GC405 Onsite/onem_b.txt:3 the wrong line\n"
           "GC405 Onsite/onem_a.txt:2 the wrong file\n"
           "GC303 Onsite/onem_b.txt:2 the wrong code\n"
           "GC103 Production/prod_a.txt:2 the field is meant\n"
           "GC999 Onsite/onem_b.txt:2 no such code\n"
           "GC405 Onsite/onem_b.txt:2\n"
           "GC405 Onsite/onem_b.txt:2:5 the wrong column\n"
           "GC405 other/Onsite/onem_b.txt:2 another folder\n"
           "GC405 ../Onsite/onem_b.txt:2 outside the working directory\n"
           "GC405 Onsite/onem_b.txt:2:0 column 0\n");
  const auto r = run_program("ghgcheck", ws.root(), {"--accept-warnings"});
  EXPECT_EQ(r.status, 1);
  const std::string file = "Processing/accepted_findings.txt:";
  const std::string stale = ", but the check found no such finding: remove the line, or correct its code, file or line";
  EXPECT_EQ(finding_lines(r.out),
            (std::vector<std::string>{
                "Production/prod_a.txt:2:5: error: [GC103] oil produced: found \" x\" where F13.0 expects a number",
                with_severity(years_differ, "warning"),
                file + "1:1: warning: [GC601] accepts GC405 at \"Onsite/onem_b.txt:3\"" + stale,
                file + "2:1: warning: [GC601] accepts GC405 at \"Onsite/onem_a.txt:2\"" + stale,
                file + "3:1: warning: [GC601] accepts GC303 at \"Onsite/onem_b.txt:2\"" + stale,
                file + "4:1: warning: [GC602] GC103 (a field its descriptor cannot read) is an error and cannot be "
                       "accepted: after it the numbers are wrong whatever is meant; correct "
                       "\"Production/prod_a.txt:2\" and remove this line",
                file + "5:1: warning: [GC603] unknown code \"GC999\": the codes are listed in docs/ghgcheck.md",
                file + "6:26: warning: [GC603] an acceptance needs a code, a file (FILE:LINE for one line of it) "
                       "and the reason: the reason is missing",
                file + "7:1: warning: [GC601] accepts GC405 at \"Onsite/onem_b.txt:2:5\"" + stale,
                file + "8:1: warning: [GC601] accepts GC405 at \"other/Onsite/onem_b.txt:2\"" + stale,
                file + "9:1: warning: [GC601] accepts GC405 at \"../Onsite/onem_b.txt:2\"" + stale,
                file + "10:7: warning: [GC603] column 0 of \"Onsite/onem_b.txt\": columns count from 1",
            }))
      << r.out;
}

// Every code the docs list can be named in the acceptance file: a warning's
// entry that matches nothing is stale (GC601), an error's is refused as one
// (GC602), and none is an unknown code (GC603).
TEST(Acceptance, EveryDocumentedCodeIsKnownToTheAcceptanceFile) {
  std::istringstream docs(temp_workspace::read_file(testsupport::source_dir() / "docs/ghgcheck.md"));
  std::string entries;
  std::vector<std::pair<std::string, bool>> codes;  // code, whether an error
  for (std::string line; std::getline(docs, line);) {
    static const std::regex row(R"(^\| `(GC[0-9]{3})` \| (error|warning) \|.*)");
    std::smatch m;
    if (!std::regex_match(line, m, row)) continue;
    codes.emplace_back(m[1], m[2] == "error");
    entries += m[1].str() + " Onsite/onem_a.txt:2 looked at\n";
  }
  ASSERT_GT(codes.size(), 40u);
  temp_workspace ws(false);
  write_base(ws);
  ws.write("Processing/accepted_findings.txt", entries);
  const auto r = run_program("ghgcheck", ws.root());
  EXPECT_EQ(r.out.find("[GC603]"), std::string::npos) << r.out;
  const std::vector<std::string> lines = finding_lines(r.out);
  ASSERT_EQ(lines.size(), codes.size()) << r.out;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const std::string at = "Processing/accepted_findings.txt:" + std::to_string(i + 1) + ":1: warning: ";
    const std::string& code = codes[i].first;
    EXPECT_TRUE(lines[i].starts_with(at + (codes[i].second ? "[GC602] " + code + " (" : "[GC601] accepts " + code)))
        << lines[i];
  }
}

// A check for one program leaves out the other's findings, so it cannot tell
// a stale entry: it accepts what it finds and says nothing of the rest. Each
// program has a warning of its own here: GC405 only ghgtally's check makes,
// GC404 only fuelswap's.
TEST(Acceptance, ACheckForOneProgramLeavesOtherEntriesAlone) {
  temp_workspace ws(false);
  write_with_a_warning(ws);
  ws.write("Processing/substitution_rates.txt",
           "Substitute    Oil%  Gas% Coal%\n"
           "Oil           90.00  0.00  0.00\n"
           "Natural Gas    5.00 85.00 20.00\n"
           "Coal           0.00  5.00 70.00\n"
           "Renewables    10.00 10.00 10.00\n"
           "Other          0.00  0.00  0.00\n");
  ws.write("Processing/accepted_findings.txt",
           "GC405 Onsite/onem_b.txt:2 the 2017 survey stands in for 2016\n"
           "GC404 Processing/substitution_rates.txt:2 renewables take oil twice, on purpose\n");
  const std::string rates_off =
      "Processing/substitution_rates.txt:2:14: note: [GC404] the oil percentages of data lines 1 to 5 sum to 105, "
      "not 100 [fuelswap] (accepted: renewables take oil twice, on purpose)\n";
  const auto swap = run_program("ghgcheck", ws.root(), {"--program", "fuelswap"});
  EXPECT_EQ(swap.status, 0) << swap.out;
  EXPECT_EQ(swap.out.find("GC601"), std::string::npos) << swap.out;
  EXPECT_TRUE(swap.out.starts_with(rates_off)) << swap.out;
  const auto tally = run_program("ghgcheck", ws.root(), {"--program", "ghgtally"});
  EXPECT_EQ(tally.status, 0) << tally.out;
  EXPECT_EQ(tally.out.find("GC601"), std::string::npos) << tally.out;
  EXPECT_TRUE(tally.out.starts_with(with_severity(years_differ, "note"))) << tally.out;
  // A check for both finds both.
  const auto both = run_program("ghgcheck", ws.root());
  EXPECT_EQ(both.status, 0) << both.out;
  EXPECT_EQ(both.out.find("GC601"), std::string::npos) << both.out;
}

// Processing/uncertainty.txt is read by ghguncertainty's own parser, with
// the working directory's sub-projects and rows: its message is the one
// ghguncertainty stops with, at the line and column it names.
TEST(UncertaintyFile, ALineGhguncertaintyRefusesIsAnErrorWithItsMessage) {
  const struct {
    const char* line;
    const char* finding;
  } cases[] = {
      {"factor oill co2 normal 5", "Processing/uncertainty.txt:38:8: error: [GC701] unknown fuel \"oill\": oil, gas or coal [ghguncertainty]"},
      {"production gas Production/prod_nope.txt normal 5", nullptr},
      {"factor coal ch4 5 lognormal 50", nullptr},
  };
  for (const auto& c : cases) {
    temp_workspace ws(false);
    ws.copy_from(testsupport::example_dir());
    ws.write("Processing/uncertainty.txt",
             temp_workspace::read_file(ws.root() / "Processing/uncertainty.txt") + c.line + "\n");
    const auto check = run_program("ghgcheck", ws.root());
    EXPECT_EQ(check.status, 1) << c.line;
    const auto lines = finding_lines(check.out);
    ASSERT_EQ(lines.size(), 1u) << check.out;
    if (c.finding) {
      EXPECT_EQ(lines[0], c.finding);
    }
    // "Processing/uncertainty.txt:38:8: error: [GC701] CAUSE [ghguncertainty]" against
    // "ghguncertainty: Processing/uncertainty.txt: line 38, column 8: CAUSE"
    const std::smatch m = [&] {
      std::smatch found;
      static const std::regex shape(R"(^Processing/uncertainty\.txt:(\d+):(\d+): error: \[GC701\] (.*) \[ghguncertainty\]$)");
      std::regex_match(lines[0], found, shape);
      return found;
    }();
    ASSERT_FALSE(m.empty()) << lines[0];
    const auto own = run_program("ghguncertainty", ws.root(), {"--draws", "10"});
    EXPECT_EQ(own.status, 2);
    EXPECT_EQ(own.err, "ghguncertainty: Processing/uncertainty.txt: line " + m[1].str() + ", column " + m[2].str() +
                           ": " + m[3].str() + "\n");
  }
}

// Only ghguncertainty needs the file: missing, it is an error in a check for
// ghguncertainty alone, which points to --template, and nothing otherwise.
TEST(UncertaintyFile, MissingOnlyWhereGhguncertaintyIsCheckedFor) {
  temp_workspace ws(false);
  write_base(ws);
  fs::remove_all(ws.root() / "Input");  // fuelswap's: no concern of ghguncertainty
  const auto r = run_program("ghgcheck", ws.root(), {"--program", "ghguncertainty"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "Processing/uncertainty.txt:1:1: error: [GC702] uncertainty file \"Processing/uncertainty.txt\" does not "
            "exist: ghguncertainty reads from it which inputs are uncertain and how; `ghguncertainty --template > "
            "Processing/uncertainty.txt` writes a starting file to edit [ghguncertainty]\n"
            "ghgcheck: 1 error, 0 warnings, 11 files read, 2 sub-projects\n");
  EXPECT_EQ(run_program("ghgcheck", ws.root(), {"--program", "ghgtally"}).status, 0);

  const auto made = run_program("ghguncertainty", ws.root(), {"--template"}, " > Processing/uncertainty.txt");
  ASSERT_EQ(made.status, 0) << made.err;
  const auto after = run_program("ghgcheck", ws.root(), {"--program", "ghguncertainty"});
  EXPECT_EQ(after.status, 0) << after.out;
  EXPECT_EQ(after.out, "ghgcheck: 0 errors, 0 warnings, 12 files read, 2 sub-projects\n");
}

}  // namespace
