// A failed file access ends the run at once with one message naming the file
// and the cause (exit status 2 in the real program), keeps the console lines
// printed so far and the output of every finished sub-project.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "run_binary.hpp"
#include "swap_workspace.hpp"
#include "temp_workspace.hpp"

namespace {

namespace fs = std::filesystem;
using namespace swaptest;
using testsupport::temp_workspace;

struct failure_case {
  const char* name;                                   // also the test's name
  std::function<void(const temp_workspace&)> change;  // applied to write_two_subprojects
  std::string message;                                // without "fuelswap: "
  std::string transcript;                             // up to the failure
  std::map<std::string, std::string> files = {};      // under Input/Substitutes/ afterwards
  std::vector<std::string> absent = {};               // not made
};

void PrintTo(const failure_case& c, std::ostream* os) { *os << c.name; }

const std::string six_lines = "missing: 6 lines are read (a heading and 5 data lines)";
const std::string rates_file = "Processing/substitution_rates.txt";

const failure_case cases[] = {
    // The rate file is read before the count line: these fail before any
    // line or pause.
    {"MissingRateFile", [](auto& ws) { fs::remove(ws.root() / rates_file); },
     rates_file + ": cannot open for reading: No such file or directory", ""},
    {"EmptyRateFile", [](auto& ws) { ws.write(rates_file, ""); }, rates_file + ": record 1: " + six_lines + "; the file is empty", ""},
    {"RateFileOfFiveLines",
     [](auto& ws) { ws.write(rates_file, std::string(worked_rates.substr(0, worked_rates.rfind("Other")))); },
     rates_file + ": record 6: " + six_lines + "; the file has 5", ""},
    {"RateNotANumber",
     [](auto& ws) {
       std::string rates(worked_rates);
       rates.replace(rates.find("100.00 10.00"), 6, "  x.00");
       ws.write(rates_file, rates);
     },
     rates_file + ": record 3, columns 20-25 (percentage of natural gas energy): \"  x.00\" is not a number "
                  "(F6.2 in (A13,F6.2,F6.2,F6.2))",
     ""},
    {"OddCountNamesRunOut",
     [](auto& ws) { ws.write("Processing/fuel_parameters.txt", " 5\n 5\n 4\n 3\n"); },
     "Processing/project_areas.txt: record 6: missing: Processing/fuel_parameters.txt line 4 asks for 6 names (its "
     "odd count is taken as the number of sub-projects); the file has 5",
     " Error: prod and onem files are not equal in number.   Please correct error, and reprocess model.\n"
     "[pause 5]\n",
     {},
     {"prod_a.txt", "prod_b.txt"}},
    // The output directory is missing: the open fails before the file is announced.
    {"MissingOutputDirectory", [](auto& ws) { fs::remove_all(ws.root() / "Input"); },
     "Input/Substitutes/prod_a.txt: cannot open for writing: No such file or directory (the folder "
     "Input/Substitutes/ must exist: make it first, mkdir -p Input/Substitutes/)",
     count_line_2 + " Estimaing for production file: Production/prod_a.txt   \n[pause 5]\n"},
    // Eleven characters or fewer leave only the directory as the output name.
    {"ShortProductionName",
     [](auto& ws) {
       ws.write("Processing/project_areas.txt", "Onsite/onem_a.txt\nOnsite/onem_b.txt\nProduction/prod_a.txt\nProd/b.txt\n");
       ws.write("Prod/b.txt", annual_text("2030", "1.", "2.", "3."));
     },
     "Input/Substitutes/: cannot open for writing: Is a directory",
     count_line_2 + subproject_a_head + subproject_a_years +
         " Estimaing for production file: Prod/b.txt              \n[pause 5]\n",
     {{"prod_a.txt", output_a}}},
    {"MissingProductionFile",
     [](auto& ws) { fs::remove(ws.root() / "Production/prod_b.txt"); },
     "Production/prod_b.txt: cannot open for reading: No such file or directory",
     count_line_2 + subproject_a_head + subproject_a_years,
     {{"prod_a.txt", output_a}},
     {"prod_b.txt"}},
    // The year written before the failure stays in the file.
    {"ProductionShorterThanItsYearCount",
     [](auto& ws) { ws.write("Processing/numyears.txt", "  2\n  3\n"); },
     "Production/prod_b.txt: record 2: missing: Processing/numyears.txt line 2 asks for 3 years; the file has 1",
     count_line_2 + subproject_a_head + subproject_a_years + subproject_b_head + subproject_b_years,
     {{"prod_a.txt", output_a}, {"prod_b.txt", output_b}}},
    {"ProductionFieldNotANumber",
     [](auto& ws) { ws.write("Production/prod_b.txt", annual_text("2030", "28441000.", "3381x000.", "88086000.")); },
     "Production/prod_b.txt: record 1, columns 18-30 (natural gas produced): \"    3381x000.\" is not a number "
     "(F13.0 in (A4,F13.0,F13.0,F13.0))",
     count_line_2 + subproject_a_head + subproject_a_years + subproject_b_head,
     {{"prod_a.txt", output_a}, {"prod_b.txt", ""}}},
    // What is no regular file is refused at its open, before it is announced:
    // a device would take the records away, a FIFO would hold the open.
    {"OutputLinkedToADevice",
     [](auto& ws) { fs::create_symlink("/dev/full", ws.root() / "Input/Substitutes/prod_b.txt"); },
     "Input/Substitutes/prod_b.txt: cannot open for writing: it is a character device, not a regular file",
     count_line_2 + subproject_a_head + subproject_a_years +
         " Estimaing for production file: Production/prod_b.txt   \n[pause 5]\n",
     {{"prod_a.txt", output_a}}},
    {"OutputIsAFifo",
     [](auto& ws) { ASSERT_EQ(::mkfifo((ws.root() / "Input/Substitutes/prod_a.txt").c_str(), 0644), 0); },
     "Input/Substitutes/prod_a.txt: cannot open for writing: it is a FIFO, not a regular file",
     count_line_2 + " Estimaing for production file: Production/prod_a.txt   \n[pause 5]\n"},
    {"ProductionIsAFifo",
     [](auto& ws) {
       fs::remove(ws.root() / "Production/prod_b.txt");
       ASSERT_EQ(::mkfifo((ws.root() / "Production/prod_b.txt").c_str(), 0644), 0);
     },
     "Production/prod_b.txt: cannot open for reading: it is a FIFO, not a regular file",
     count_line_2 + subproject_a_head + subproject_a_years,
     {{"prod_a.txt", output_a}},
     {"prod_b.txt"}},
    // Outputs that would destroy another file of the run: refused after the
    // lists are read, before any sub-project, so nothing is written.
    {"SharedOutputName",
     [](auto& ws) {
       ws.write("Processing/project_areas.txt",
                "Onsite/onem_a.txt\nOnsite/onem_b.txt\nProduction/prod_a.txt\nArchive/v1/prod_a.txt\n");
       ws.write("Archive/v1/prod_a.txt", annual_text("2030", "28441000.", "33815000.", "88086000."));
     },
     "Input/Substitutes/prod_a.txt: the substituted-production file of sub-project 2 is also the "
     "substituted-production file of sub-project 1 Input/Substitutes/prod_a.txt: one would replace the other's "
     "records; nothing has been written",
     count_line_2,
     {},
     {"prod_a.txt", "prod_b.txt"}},
    // A link that leads to nothing yet: the open makes the file it leads to.
    {"OutputIsADanglingLinkToAnotherOutput",
     [](auto& ws) { fs::create_symlink("prod_a.txt", ws.root() / "Input/Substitutes/prod_b.txt"); },
     "Input/Substitutes/prod_b.txt: the substituted-production file of sub-project 2 is also the "
     "substituted-production file of sub-project 1 Input/Substitutes/prod_a.txt: one would replace the other's "
     "records; nothing has been written",
     count_line_2,
     {},
     {"prod_a.txt"}},
    // A file fuelswap does not read, but ghgtally does.
    {"OutputLinkedToAnOnsiteFile",
     [](auto& ws) {
       ws.write("Onsite/onem_b.txt", annual_text("2030", "1.", "2.", "3."));
       fs::create_symlink("../../Onsite/onem_b.txt", ws.root() / "Input/Substitutes/prod_b.txt");
     },
     "Input/Substitutes/prod_b.txt: the substituted-production file of sub-project 2 is also the onsite-emission "
     "file of sub-project 2 Onsite/onem_b.txt, which ghgtally reads: writing it would destroy it; nothing has been "
     "written",
     count_line_2,
     {},
     {"prod_a.txt"}},
    // The acceptance file, which ghgcheck and ghgreport read, by a hard link.
    {"OutputHardLinkedToTheAcceptanceFile",
     [](auto& ws) {
       ws.write("Processing/accepted_findings.txt", "# nothing accepted yet\n");
       fs::create_hard_link(ws.root() / "Processing/accepted_findings.txt", ws.root() / "Input/Substitutes/prod_a.txt");
     },
     "Input/Substitutes/prod_a.txt: the substituted-production file of sub-project 1 is also the acceptance file "
     "Processing/accepted_findings.txt, which ghgcheck reads: writing it would destroy it; nothing has been written",
     count_line_2,
     {{"prod_a.txt", "# nothing accepted yet\n"}}},
    {"OutputLinkedToTheYearCounts",
     [](auto& ws) { fs::create_symlink("../../Processing/numyears.txt", ws.root() / "Input/Substitutes/prod_b.txt"); },
     "Input/Substitutes/prod_b.txt: the substituted-production file of sub-project 2 is also the year-count file "
     "Processing/numyears.txt, which this run reads: writing it would destroy it; nothing has been written",
     count_line_2,
     {},
     {"prod_a.txt"}},
};

class FuelswapFailure : public testing::TestWithParam<failure_case> {};

TEST_P(FuelswapFailure, EndsWithOneMessageAndKeepsWhatWasWritten) {
  const failure_case& c = GetParam();
  temp_workspace ws;
  write_two_subprojects(ws);
  c.change(ws);
  const recorded_run r = run_recorded();
  EXPECT_EQ(r.error, c.message);
  EXPECT_EQ(r.transcript, c.transcript);
  for (const auto& [name, content] : c.files) EXPECT_EQ(ws.read("Input/Substitutes/" + name), content) << name;
  for (const auto& name : c.absent) EXPECT_FALSE(ws.exists("Input/Substitutes/" + name)) << name;

  // The real program, where the failure comes before the first pause and so
  // costs no waiting: status 2, the message alone on standard error.
  if (!c.transcript.empty()) return;
  temp_workspace fresh(false);
  write_two_subprojects(fresh);
  c.change(fresh);
  const auto run = testsupport::run_program("fuelswap", fresh.root());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "fuelswap: " + c.message + "\n");
}

INSTANTIATE_TEST_SUITE_P(Failures, FuelswapFailure, testing::ValuesIn(cases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace

namespace {

// Standard output appended to an input is refused before the count line and
// its pause: nothing reaches the input, not even the first console line.
TEST(FuelswapFailure, StandardOutputAppendedToAnInputIsRefusedBeforeTheFirstLine) {
  temp_workspace ws(false);
  write_two_subprojects(ws);
  const std::string production = ws.read("Production/prod_b.txt");
  ::setenv("FUELSWAP_PAUSE_SECONDS", "0", 1);
  const auto run = testsupport::run_program("fuelswap", ws.root(), {}, " >>Production/prod_b.txt");
  ::unsetenv("FUELSWAP_PAUSE_SECONDS");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "fuelswap: Production/prod_b.txt: the production file of sub-project 2, which this run reads, is also "
            "standard output: the console lines would be written into it; nothing has been written\n");
  EXPECT_EQ(ws.read("Production/prod_b.txt"), production);
  EXPECT_FALSE(ws.exists("Input/Substitutes/prod_a.txt"));
}

}  // namespace
