// Every failed access ends a run with status 2 and one line naming the file,
// the record and the cause, and loses nothing written before it.

#include <gtest/gtest.h>

#include <filesystem>
#include <cctype>
#include <functional>
#include <sys/stat.h>

#include "mini_workspace.hpp"
#include "run_binary.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::temp_workspace;

// Runs the ghgtally binary in a small workspace that has been spoiled in one way, then checks its
// exit status, its error line and the files it leaves. A case pairs a damage function with the
// expected message. The parameterised test writes a sound workspace, applies the damage, runs the
// program and compares. Its cases come from two places: a table written by hand, and a generator
// that derives missing, short and bad-field cases from a description of the input files. Plain
// tests cover what needs another workspace or a shell command of its own.
struct failure_case {
  // Serves as the gtest parameter name too, so it holds only letters, digits and underscores. The
  // pointer owns nothing: it refers to a literal or to the static strings of every_input_spoiled.
  // The test body compares some names, so a renamed case can change which checks run.
  const char* name;
  // Called after the whole workspace is written and before the program starts, so it can remove,
  // replace or add files.
  std::function<void(const temp_workspace&)> damage;
  std::string message;          // the whole line on standard error, without "ghgtally: "
  bool first_done = false;      // sub-project a finished before the failure
  // A shell redirection. /dev/full accepts the open and fails each write with "No space left on
  // device"; >&- starts the program with the descriptor closed, which gives "Bad file descriptor".
  const char* redirect = "";    // for standard output itself
  // Set for the generated bad-field cases, where the rest of the quoted field depends on what the
  // workspace held there.
  bool message_prefix = false;  // `message` is the start of the line only
};

// gtest prints a parameter on failure: its name says which case it was.
void PrintTo(const failure_case& c, std::ostream* os) { *os << c.name; }

// fs::remove does not fail on a name that does not exist, so a misspelt path leaves the workspace
// whole and shows up only when the run's status is checked.
void remove(const temp_workspace& ws, const char* f) { fs::remove(ws.root() / f); }
void replace(const temp_workspace& ws, const char* f, const char* content) { ws.write(f, content); }

// A std::string, so that the table can join it with literals by +. It has to stay above the table,
// because objects in one source file are initialised in the order they are defined.
const std::string four_counts =
    "missing: 4 counts are read (rows of the oil, natural gas and coal tables, then the number of file names)";

// A short file is reported at the first record it lacks: three counts present means record 4.
// Columns count from 1 and follow from the format: in (A22,F7.0,...) the second field starts at 22
// + 1 = 23 and ends at 23 + 7 - 1 = 29. first_done is true where the failure belongs to
// sub-project b, since a is finished before any file of b is opened.
const failure_case cases[] = {
    {"MissingFuelParameters", [](auto& ws) { remove(ws, "Processing/fuel_parameters.txt"); },
     "Processing/fuel_parameters.txt: cannot open for reading: No such file or directory"},
    {"MissingOverallParameters", [](auto& ws) { remove(ws, "Processing/overall_parameters.txt"); },
     "Processing/overall_parameters.txt: cannot open for reading: No such file or directory"},
    {"MissingGasTable", [](auto& ws) { remove(ws, "Processing/consemis_ngas.txt"); },
     "Processing/consemis_ngas.txt: cannot open for reading: No such file or directory"},
    {"MissingNumyears", [](auto& ws) { remove(ws, "Processing/numyears.txt"); },
     "Processing/numyears.txt: cannot open for reading: No such file or directory"},
    {"MissingSecondProduction", [](auto& ws) { remove(ws, "Pr/xxxxxxxxprod_b.txt"); },
     "Pr/xxxxxxxxprod_b.txt: cannot open for reading: No such file or directory", true},
    {"MissingFirstOnsite", [](auto& ws) { remove(ws, "On/a.txt"); },
     "On/a.txt: cannot open for reading: No such file or directory"},
    {"ShortFuelParameters", [](auto& ws) { replace(ws, "Processing/fuel_parameters.txt", " 1\n 1\n 1\n"); },
     "Processing/fuel_parameters.txt: record 4: " + four_counts + "; the file has 3"},
    {"ShortOverallParameters", [](auto& ws) { replace(ws, "Processing/overall_parameters.txt", "  1.0\n  1.0\n"); },
     "Processing/overall_parameters.txt: record 3: missing: 3 lines are read (oil, natural gas, coal); the file has 2"},
    {"ShortCoalTable", [](auto& ws) { replace(ws, "Processing/consemis_coal.txt", ""); },
     "Processing/consemis_coal.txt: record 1: missing: Processing/fuel_parameters.txt line 3 asks for 1 row; the "
     "file is empty"},
    {"ShortProjectAreas", [](auto& ws) { replace(ws, "Processing/project_areas.txt", "On/a.txt\nOn/b.txt\nPr/xxxxxxxxprod_a.txt\n"); },
     "Processing/project_areas.txt: record 4: missing: Processing/fuel_parameters.txt line 4 asks for 4 names; the "
     "file has 3"},
    {"ShortSecondProduction", [](auto& ws) { ws.write("Pr/xxxxxxxxprod_b.txt", ghgtest::years_of(2)); },
     "Pr/xxxxxxxxprod_b.txt: record 3: missing: Processing/numyears.txt line 2 asks for 3 years; the file has 2", true},
    {"BadCount", [](auto& ws) { replace(ws, "Processing/fuel_parameters.txt", " 1\n 1\nx1\n 4\n"); },
     "Processing/fuel_parameters.txt: record 3, columns 1-2 (rows of the coal table): \"x1\" is not a whole number "
     "(I2 in (i2))"},
    {"BadOverallField", [](auto& ws) { replace(ws, "Processing/overall_parameters.txt", "  1.0\n  1.0  abc\n  1.0\n"); },
     "Processing/overall_parameters.txt: record 2, columns 6-10 (national CH4 of natural gas systems): \"  abc\" is "
     "not a number (F5.1 in (F5.1,F5.1,F5.1,F9.0,F6.3))"},
    {"BadFactorField", [](auto& ws) { replace(ws, "Processing/consemis_oils.txt", "Transportation        1.2.3    0.01          0          0\n"); },
     "Processing/consemis_oils.txt: record 1, columns 23-29 (national consumption): \"1.2.3  \" is not a number "
     "(F7.0 in (A22,F7.0,F8.6,F11.9,F11.9))"},
    {"BadNumyears", [](auto& ws) { replace(ws, "Processing/numyears.txt", "3\n1.5\n"); },
     "Processing/numyears.txt: record 2, columns 1-3 (number of years): \"1.5\" is not a whole number (I3 in (i3))"},
    {"BadOnsiteField", [](auto& ws) { ws.write("On/b.txt", ghgtest::years_of(1) + "2016       12x4\n"); },
     "On/b.txt: record 2, columns 5-17 (onsite CO2): \"       12x4\" is not a number (F13.0 in (A4,F13.0,F13.0,F13.0))",
     true},
    {"OnsiteIsTheProductionFile",
     [](auto& ws) { replace(ws, "Processing/project_areas.txt", "Pr/xxxxxxxxprod_a.txt\nOn/b.txt\nPr/xxxxxxxxprod_a.txt\nPr/xxxxxxxxprod_b.txt\n"); },
     "Pr/xxxxxxxxprod_a.txt: cannot open: the file is already open in this run"},
    {"ProductionNameCarriesTheTotalTag",
     [](auto& ws) {
       // A stage file takes its name from the production file, with the four characters at columns
       // 12 to 15 replaced by its tag. With totl already there, the output name equals the input
       // name, and the input is open at that moment.
       ws.write("Pr/xxxxxxxxtotl_b.txt", ghgtest::years_of(3));
       replace(ws, "Processing/project_areas.txt", "On/a.txt\nOn/b.txt\nPr/xxxxxxxxprod_a.txt\nPr/xxxxxxxxtotl_b.txt\n");
     },
     "Pr/xxxxxxxxtotl_b.txt: cannot open: the file is already open in this run", true},
    {"StageDirectoryMissing",
     [](auto& ws) {
       // Here the tag is a directory name at the same columns 12 to 15. Pr/xxxxxxx/prod exists for
       // the input, but the output needs Pr/xxxxxxx/totl, which nobody creates.
       ws.write("Pr/xxxxxxx/prod/b.txt", ghgtest::years_of(3));
       replace(ws, "Processing/project_areas.txt", "On/a.txt\nOn/b.txt\nPr/xxxxxxxxprod_a.txt\nPr/xxxxxxx/prod/b.txt\n");
     },
     "Pr/xxxxxxx/totl/b.txt: cannot open for writing: No such file or directory", true},
    {"StageFileIsADirectory", [](auto& ws) { ws.make_dir("Pr/xxxxxxxxmdst_b.txt"); },
     "Pr/xxxxxxxxmdst_b.txt: cannot open for writing: Is a directory", true},
    // What is no regular file is refused at its open, without waiting on a
    // FIFO (whose open would wait for its other end) or writing to a device.
    {"OnsiteIsAFifo",
     [](auto& ws) {
       // mkfifo fails if the path exists, so the regular file has to go first.
       remove(ws, "On/b.txt");
       ASSERT_EQ(::mkfifo((ws.root() / "On/b.txt").c_str(), 0644), 0);
     },
     "On/b.txt: cannot open for reading: it is a FIFO, not a regular file", true},
    {"StageFileIsAFifo", [](auto& ws) { ASSERT_EQ(::mkfifo((ws.root() / "Pr/xxxxxxxxmdst_b.txt").c_str(), 0644), 0); },
     "Pr/xxxxxxxxmdst_b.txt: cannot open for writing: it is a FIFO, not a regular file", true},
    {"OnsiteLinkedToADevice",
     [](auto& ws) {
       // The link cannot be created over an existing file. The expected message speaks of a
       // character device, so the link's target is judged and not the link.
       remove(ws, "On/a.txt");
       fs::create_symlink("/dev/zero", ws.root() / "On/a.txt");
     },
     "On/a.txt: cannot open for reading: it is a character device, not a regular file"},
    {"StageFileLinkedToADevice",
     [](auto& ws) { fs::create_symlink("/dev/full", ws.root() / "Pr/xxxxxxxxdnst_b.txt"); },
     "Pr/xxxxxxxxdnst_b.txt: cannot open for writing: it is a character device, not a regular file", true},
    {"StandardOutputFull", [](auto&) {}, "standard output: cannot write a console line: No space left on device",
     false, " >/dev/full"},
    {"StandardOutputClosed", [](auto&) {}, "standard output: cannot write a console line: Bad file descriptor",
     false, " >&-"},
};

// The plain tests below can share this name because gtest registers the parameterised suites with
// a prefix, as EveryInput/GhgtallyFailure and Cases/GhgtallyFailure.
class GhgtallyFailure : public ::testing::TestWithParam<failure_case> {};

TEST_P(GhgtallyFailure, EndsWithStatusTwoAndOneLineKeepingWhatWasWritten) {
  const failure_case& c = GetParam();
  temp_workspace ws(false);
  ghgtest::write_mini_workspace(ws, ghgtest::subprojects_a_and_b(3));
  // Read before the damage, as the reference for the check at the end that the run did not write
  // to an input.
  const std::string production_b = ws.read("Pr/xxxxxxxxprod_b.txt");
  c.damage(ws);
  const auto r = testsupport::run_program("ghgtally", ws.root(), {}, c.redirect);
  EXPECT_EQ(r.status, 2);
  // With a prefix the line's end is unknown, so the cause and the single line feed are checked
  // separately. The searched text fits both "is not a number" and "is not a whole number". The
  // exact comparison in the other branch covers all of this at once.
  if (c.message_prefix) {
    EXPECT_TRUE(r.err.starts_with(std::string("ghgtally: ") + c.message)) << r.err;
    EXPECT_NE(r.err.find("\" is not a "), std::string::npos) << r.err;  // the plain cause, then the format
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  } else {
    EXPECT_EQ(r.err, std::string("ghgtally: ") + c.message + "\n");
  }
  if (c.first_done) {
    // The finished sub-project's four files are complete, whole lines.
    for (const char* tag : {"totl", "upst", "mdst", "dnst"}) {
      const std::string name = std::string("Pr/xxxxxxxx") + tag + "_a.txt";
      // One record a year, each of 60 columns and a line feed: 3 * 61 = 183 bytes.
      EXPECT_EQ(ws.read(name).size(), 3u * 61u) << name;
    }
    // Console lines printed before the failure must have reached standard output too.
    EXPECT_NE(r.out.find("Matching production file:  Pr/xxxxxxxxprod_a.txt"), std::string::npos);
  }
  // The comparison makes sense only if the damage left this file alone. The first condition drops
  // cases that removed it, the name checks those that shortened or spoiled it:
  // ShortSecondProduction from the table, and generated names such as
  // BadField_Pr_xxxxxxxxprod_b_txt.
  if (fs::is_regular_file(ws.root() / "Pr/xxxxxxxxprod_b.txt") && std::string(c.name) != "ShortSecondProduction" &&
      !std::string(c.name).ends_with("prod_b_txt")) {
    EXPECT_EQ(ws.read("Pr/xxxxxxxxprod_b.txt"), production_b) << "an input was written";
  }
}

// Unlike the two-project cases, the failure falls inside the only sub-project, so its stage files
// are partly written: the years file asks for 3 years, production has 2, and each stage file must
// keep 2 * 61 = 122 bytes.
TEST(GhgtallyFailure, ShortProductionKeepsTheYearsBeforeIt) {
  temp_workspace ws(false);
  ghgtest::write_mini_workspace(ws, {{"On/a.txt", "Pr/xxxxxxxxprod_a.txt", 3}});
  ws.write("Pr/xxxxxxxxprod_a.txt", ghgtest::years_of(2));
  const auto r = testsupport::run_program("ghgtally", ws.root());
  EXPECT_EQ(r.status, 2);
  for (const char* tag : {"totl", "upst", "mdst", "dnst"})
    EXPECT_EQ(ws.read(std::string("Pr/xxxxxxxx") + tag + "_a.txt").size(), 2u * 61u) << tag;
  // The last console line belongs to the work on the second year; nothing may follow it once the
  // third is found missing.
  EXPECT_TRUE(r.out.ends_with(" Writing downstream emissions to files.\n"));
}

// The file size limit stands for a disk that fills up part of the way through
// a buffer: every stage file ends with its last whole record, none with a
// line cut short, and the message names the record that did not fit.
TEST(GhgtallyFailure, AFullDiskLeavesWholeRecordsOnly) {
  temp_workspace ws(false);
  ghgtest::write_mini_workspace(ws, {{"On/a.txt", "Pr/xxxxxxxxprod_a.txt", 40}});
  // The limit is set in the child shell, so the test process keeps its own. An ignored signal
  // stays ignored across exec, so exceeding the limit makes the write fail with "File too large"
  // instead of killing the program. err.txt is under the same limit, but the message is far
  // shorter than 2048 bytes.
  const std::string command = "cd " + testsupport::shell_quote(ws.root().string()) +
                              " && trap '' XFSZ && ulimit -f 4 && " +
                              testsupport::shell_quote((testsupport::binary_dir() / "ghgtally").string()) +
                              " >/dev/null 2>err.txt";
  const int raw = std::system(command.c_str());
  // std::system returns a wait status, and WEXITSTATUS has a meaning only after a normal exit.
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 2);
  // 4 blocks of 512 bytes hold 33 records of 61 bytes.
  // The message says how far each of the sub-project's files got.
  EXPECT_EQ(ws.read("err.txt"),
            "ghgtally: Pr/xxxxxxxxtotl_a.txt: record 34: cannot write: File too large; the other output files open "
            "hold Pr/xxxxxxxxupst_a.txt 33 records, Pr/xxxxxxxxmdst_a.txt 33 records, Pr/xxxxxxxxdnst_a.txt 33 "
            "records\n");
  for (const char* tag : {"totl", "upst", "mdst", "dnst"}) {
    const std::string content = ws.read(std::string("Pr/xxxxxxxx") + tag + "_a.txt");
    // 33 * 61 = 2013 bytes fit in 2048, while a 34th record would end at 2074. The 40 years need
    // 2440, so the limit is certain to be met.
    EXPECT_EQ(content.size(), 33u * 61u) << tag;
    EXPECT_EQ(content.back(), '\n') << tag;
  }
}

// With an even count the first half of the names are onsite files and the second half production
// files: 4 names make 2 sub-projects. An odd count of 1 is taken as 1 sub-project, which needs 1 +
// 1 = 2 names, so the single name leaves record 2 missing.
TEST(GhgtallyFailure, OddCountGoesOnWithTheCountAsRead) {
  temp_workspace ws(false);
  ghgtest::write_mini_workspace(ws, {{"On/a.txt", "Pr/xxxxxxxxprod_a.txt", 1}});
  ws.write("Processing/fuel_parameters.txt", " 1\n 1\n 1\n 1\n");
  // One name only: it becomes the onsite list and the production list meets the end.
  ws.write("Processing/project_areas.txt", "On/a.txt\n");
  const auto r = testsupport::run_program("ghgtally", ws.root());
  EXPECT_EQ(r.status, 2);
  // The second line shows that the run went on after reporting the count; the status of 2 comes
  // from the missing name.
  EXPECT_TRUE(r.out.starts_with(
      " Error: prod and onem files are not equal in number.   Please correct error, and reprocess model.\n"
      " Preparing oil emission factors.\n"));
  EXPECT_EQ(r.err,
            "ghgtally: Processing/project_areas.txt: record 2: missing: Processing/fuel_parameters.txt line 4 asks "
            "for 2 names (its odd count is taken as the number of sub-projects); the file has 1\n");
}

// Every input file of the run in turn: missing, cut one record short, and
// (where it has a number to spoil) with its last needed record's first number
// spoiled. Each names the file and the record; a short file names the count
// that asked for the missing record, a spoiled number its field.
struct input_file {
  const char* path;
  // Also the record that the messages name: the short case keeps one record fewer, and the
  // bad-field case spoils this one.
  int records;        // records the run reads from it
  const char* asked;  // why the last of them is read
  int bad_column;     // first column of the first number, 0 for text-only files
  // Gives the last column in the message: column 5 with width 13 is reported as columns 5-17.
  int bad_width;
  const char* field;  // that number's name
  bool first_done;    // sub-project a is finished before the file is read
};

const char* const oils_rows = "Processing/fuel_parameters.txt line 1 asks for 1 row";
// Line n of the years file holds the count for sub-project n, and the same count governs its
// production file and its onsite file.
const char* const first_years = "Processing/numyears.txt line 1 asks for 3 years";
const char* const second_years = "Processing/numyears.txt line 2 asks for 3 years";

// The numbers describe the workspace of subprojects_a_and_b(3) and must change with it: one row in
// each fuel table, 4 file names, 2 year counts and 3 years in each data file.
const input_file inputs[] = {
    {"Processing/fuel_parameters.txt", 4,
     "4 counts are read (rows of the oil, natural gas and coal tables, then the number of file names)", 1, 2,
     "number of file names", false},
    {"Processing/overall_parameters.txt", 3, "3 lines are read (oil, natural gas, coal)", 1, 5,
     "national CO2 of coal processing", false},
    {"Processing/consemis_oils.txt", 1, oils_rows, 23, 7, "national consumption", false},
    {"Processing/consemis_ngas.txt", 1, "Processing/fuel_parameters.txt line 2 asks for 1 row", 23, 7,
     "national consumption", false},
    {"Processing/consemis_coal.txt", 1, "Processing/fuel_parameters.txt line 3 asks for 1 row", 23, 7,
     "national consumption", false},
    {"Processing/project_areas.txt", 4, "Processing/fuel_parameters.txt line 4 asks for 4 names", 0, 0, "", false},
    {"Processing/numyears.txt", 2, "Processing/fuel_parameters.txt line 4 asks for 2 year counts (one per sub-project)",
     1, 3, "number of years", false},
    {"Pr/xxxxxxxxprod_a.txt", 3, first_years, 5, 13, "oil produced", false},
    {"On/a.txt", 3, first_years, 5, 13, "onsite CO2", false},
    {"Pr/xxxxxxxxprod_b.txt", 3, second_years, 5, 13, "oil produced", true},
    {"On/b.txt", 3, second_years, 5, 13, "onsite CO2", true},
};

// Builds up to three cases for each input, with the expected message put together from the same
// row that drives the damage.
std::vector<failure_case> every_input_spoiled() {
  std::vector<failure_case> out;
  // Static because gtest uses the names long after this function has returned. The messages are
  // copied into std::string members and do not depend on it.
  static std::vector<std::string> texts;  // the cases keep pointers into these
  // The room must cover every push_back: at most three cases of two strings for each input. A
  // reallocation could move a short string such as Short_On_a_txt, whose characters may lie inside
  // the string object, and leave the case's name pointer dangling.
  texts.reserve(3 * std::size(inputs) * 2);
  for (const input_file& in : inputs) {
    std::string base = in.path;
    // gtest allows only letters, digits and underscores in a parameter name, so On/a.txt becomes
    // On_a_txt. The cast is needed because isalnum is undefined for negative char values.
    for (char& ch : base)
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    // The lambdas capture this by value, since they run after the loop and the function have
    // ended.
    const std::string path = in.path;
    texts.push_back("Missing_" + base);
    const char* missing_name = texts.back().c_str();
    texts.push_back(path + ": cannot open for reading: No such file or directory");
    out.push_back({missing_name, [path](auto& ws) { fs::remove(ws.root() / path); }, texts.back().c_str(),
                   in.first_done});
    texts.push_back("Short_" + base);
    const char* short_name = texts.back().c_str();
    // With one record needed, nothing is kept and the message says the file is empty; with 3
    // needed, 2 stay and record 3 is reported.
    const int keep = in.records - 1;
    texts.push_back(path + ": record " + std::to_string(in.records) + ": missing: " + in.asked + "; " +
                    (keep == 0 ? std::string("the file is empty") : "the file has " + std::to_string(keep)));
    out.push_back({short_name,
                   [path, keep](auto& ws) {
                     const std::string content = ws.read(path);
                     std::size_t end = 0;
                     for (int k = 0; k < keep; ++k) end = content.find('\n', end) + 1;
                     ws.write(path, content.substr(0, end));
                   },
                   texts.back().c_str(), in.first_done});
    // The list of file names has no numeric field, so it gets only the missing and short cases.
    if (in.bad_column == 0) continue;
    texts.push_back("BadField_" + base);
    const char* bad_name = texts.back().c_str();
    const int records = in.records, column = in.bad_column, width = in.bad_width;
    // Stops right after the opening quote and the '?', because the other characters of the field
    // come from the workspace. For column 23 and width 7 it reads "columns 23-29".
    texts.push_back(path + ": record " + std::to_string(records) + ", columns " + std::to_string(column) + "-" +
                    std::to_string(column + width - 1) + " (" + in.field + "): \"?");
    out.push_back({bad_name,
                   [path, records, column](auto& ws) {
                     // The first column of the field becomes '?' in the last record read.
                     std::string c = ws.read(path);
                     std::size_t line_start = 0;
                     for (int k = 1; k < records; ++k) line_start = c.find('\n', line_start) + 1;
                     // Columns count from 1 and string positions from 0. One character is
                     // overwritten and none inserted, so the other fields keep their columns.
                     c[line_start + static_cast<std::size_t>(column - 1)] = '?';
                     ws.write(path, c);
                   },
                   texts.back().c_str(), in.first_done, "", true});
  }
  return out;
}

// The parameter's own name replaces gtest's running index, so a single case can be picked by
// filter, for example one ending in /Missing_On_a_txt.
INSTANTIATE_TEST_SUITE_P(EveryInput, GhgtallyFailure, ::testing::ValuesIn(every_input_spoiled()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Names have to be unique only within one instantiation, so the table and the generated cases
// cannot clash.
INSTANTIATE_TEST_SUITE_P(Cases, GhgtallyFailure, ::testing::ValuesIn(cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
