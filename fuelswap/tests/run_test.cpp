// Whole runs in-process: every console line and every pause in its place, and
// the files written. The pause only records where it was called.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>

#include "example_workspace.hpp"
#include "fuelswap/run.hpp"
#include "run_binary.hpp"
#include "swap_workspace.hpp"
#include "temp_workspace.hpp"

namespace {

namespace fs = std::filesystem;
using namespace swaptest;
using testsupport::temp_workspace;

TEST(FuelswapRun, TwoSubprojectsLineByLineWithTheirPauses) {
  temp_workspace ws;
  write_two_subprojects(ws);
  // A longer output file of an earlier run: cut after the records written.
  ws.write("Input/Substitutes/prod_a.txt", std::string(40, 'x') + "\n" + std::string(3, '\n'));
  const recorded_run r = run_recorded();
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.transcript, count_line_2 + subproject_a_head + subproject_a_years + subproject_b_head +
                              subproject_b_years);
  EXPECT_EQ(ws.read("Input/Substitutes/prod_a.txt"), output_a);
  EXPECT_EQ(ws.read("Input/Substitutes/prod_b.txt"), output_b);
}

// A year's record goes to its file after the pause that follows the year's
// last line, and before the next year's first pause: at each pause, the
// records each output file holds. The first record of a file is written at
// once in any case; sub-project 2 has three years here, so that a later
// record not written through would show.
TEST(FuelswapRun, EachYearsRecordIsWrittenAfterThePauseThatFollowsItsLines) {
  temp_workspace ws;
  testsupport::workspace_files files = two_subprojects();
  files.subprojects[1].years = 3;
  files.subprojects[1].production_records = annual_text("2030", "1.", "2.", "3.") +
                                            annual_text("2031", "4.", "5.", "6.") +
                                            annual_text("2032", "7.", "8.", "9.");
  testsupport::write_workspace(ws, files);
  modelio::console out;
  std::vector<std::string> held;
  const auto records = [&](const char* name) {
    const std::string path = std::string("Input/Substitutes/") + name;
    if (!ws.exists(path)) return std::string("-");
    const std::string text = ws.read(path);
    return std::to_string(std::count(text.begin(), text.end(), '\n'));
  };
  modelio::run_io io{out, [&](int) { held.push_back(records("prod_a.txt") + " " + records("prod_b.txt")); }};
  EXPECT_EQ(fuelswap::run(io), 0);
  EXPECT_EQ(held, (std::vector<std::string>{
                      "- -",  // the count line
                      "- -",  // Estimaing for production file: Production/prod_a.txt
                      "0 -",  // Preparing output file:  Input/Substitutes/prod_a.txt
                      "0 -",  // Calculating substituted production. (2015)
                      "0 -",  // Substituted Coal: (2015), its record not yet written
                      "1 -",  // Calculating substituted production. (20x6)
                      "1 -",  // Substituted Coal: (20x6)
                      "2 -",  // Estimaing for production file: Production/prod_b.txt
                      "2 0",  // Preparing output file:  Input/Substitutes/prod_b.txt
                      "2 0",  // Calculating (2030)
                      "2 0",  // Substituted Coal: (2030)
                      "2 1",  // Calculating (2031)
                      "2 1",  // Substituted Coal: (2031)
                      "2 2",  // Calculating (2032)
                      "2 2",  // Substituted Coal: (2032)
                  }));
  EXPECT_EQ(ws.read("Input/Substitutes/prod_a.txt"), output_a);
  const std::string b = ws.read("Input/Substitutes/prod_b.txt");
  EXPECT_EQ(std::count(b.begin(), b.end(), '\n'), 3) << b;
}

struct course_case {
  const char* name;                                   // also the test's name
  std::function<void(const temp_workspace&)> change;  // applied to write_two_subprojects
  std::string transcript;
  std::map<std::string, std::string> files;  // under Input/Substitutes/; "" for made empty
  std::vector<std::string> absent = {};      // not made
};

const course_case courses[] = {
    // No sub-project: the count line and its pause, the lists still opened.
    {"NoSubproject",
     [](auto& ws) {
       ws.write("Processing/fuel_parameters.txt", " 5\n 5\n 4\n 0\n");
       ws.write("Processing/project_areas.txt", "");
       ws.write("Processing/numyears.txt", "");
     },
     " Sub-projects detected:      0\n[pause 5]\n",
     {},
     {"prod_a.txt", "prod_b.txt"}},
    // A negative even count is halved and nothing is processed.
    {"NegativeEvenCount",
     [](auto& ws) { ws.write("Processing/fuel_parameters.txt", " 5\n 5\n 4\n-4\n"); },
     " Sub-projects detected:     -2\n[pause 5]\n",
     {},
     {"prod_a.txt", "prod_b.txt"}},
    // Year counts of 0 and below: announced, no record read or written.
    {"YearCountsZeroAndBelow",
     [](auto& ws) {
       ws.write("Processing/numyears.txt", "  0\n -3\n");
       ws.write("Input/Substitutes/prod_a.txt", "an earlier run\n");
       ws.write("Production/prod_b.txt", "");
     },
     count_line_2 + subproject_a_head + subproject_b_head,
     {{"prod_a.txt", "an earlier run\n"}, {"prod_b.txt", ""}}},
    // An odd count: the error line, its pause, and the count taken unhalved.
    {"OddCountTakenUnhalved",
     [](auto& ws) {
       ws.write("Processing/fuel_parameters.txt", " 5\n 5\n 4\n 3\n");
       ws.write("Processing/project_areas.txt",
                "Onsite/onem_a.txt\nOnsite/onem_b.txt\nOnsite/onem_c.txt\n"
                "Production/prod_a.txt\nProduction/prod_b.txt\nProduction/prod_a.txt\n");
       ws.write("Processing/numyears.txt", "  2\n  1\n  0\n");
     },
     " Error: prod and onem files are not equal in number.   Please correct error, and reprocess model.\n"
     "[pause 5]\n" +
         subproject_a_head + subproject_a_years + subproject_b_head + subproject_b_years + subproject_a_head,
     {{"prod_a.txt", output_a}, {"prod_b.txt", output_b}}},
};

void PrintTo(const course_case& c, std::ostream* os) { *os << c.name; }

class FuelswapCourse : public testing::TestWithParam<course_case> {};

TEST_P(FuelswapCourse, LinesPausesAndFiles) {
  const course_case& c = GetParam();
  temp_workspace ws;
  write_two_subprojects(ws);
  c.change(ws);
  const recorded_run r = run_recorded();
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.transcript, c.transcript);
  for (const auto& [name, content] : c.files) EXPECT_EQ(ws.read("Input/Substitutes/" + name), content) << name;
  for (const auto& name : c.absent) EXPECT_FALSE(ws.exists("Input/Substitutes/" + name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Courses, FuelswapCourse, testing::ValuesIn(courses),
                         [](const auto& p) { return std::string(p.param.name); });

// The pause rule, stated apart from the program: a pause follows the count
// line (or the error line), each file announcement, each "Calculating" line
// and each "Substituted Coal:" line, and nothing else.
std::string with_pauses(std::string_view lines) {
  static constexpr std::string_view paused[] = {" Sub-projects detected:", " Error: prod and onem files",
                                                " Estimaing for production file: ", " Preparing output file:  ",
                                                " Calculating substituted production.", " Substituted Coal:"};
  std::string out;
  while (!lines.empty()) {
    const auto end = lines.find('\n') + 1;
    const auto line = lines.substr(0, end);
    out += line;
    for (const auto p : paused)
      if (line.starts_with(p)) out += "[pause 5]\n";
    lines.remove_prefix(end);
  }
  return out;
}

// The expected outputs come from an independent model (tests/reference).
void expect_matches_golden(const fs::path& workspace, const fs::path& golden) {
  temp_workspace ws;
  ws.copy_from(workspace);
  const recorded_run r = run_recorded();
  ASSERT_EQ(r.error, "");
  const std::string expected = temp_workspace::read_file(golden / "fuelswap.stdout");
  EXPECT_EQ(without_pauses(r.transcript), expected);
  EXPECT_EQ(r.transcript, with_pauses(expected));
  int files = 0;
  for (const auto& entry : fs::directory_iterator(golden / "Input/Substitutes")) {
    const auto relative = fs::relative(entry.path(), golden);
    EXPECT_EQ(ws.read(relative), temp_workspace::read_file(entry.path())) << relative;
    ++files;
  }
  EXPECT_GT(files, 0);
}

TEST(FuelswapGolden, ExampleWorkspace) {
  expect_matches_golden(testsupport::example_dir(), testsupport::example_golden_dir());
}

// ghgcheck adds up fuelswap's pauses from the schedule in the workspace
// layer; the run must keep that schedule, on the example's sub-projects and
// their years.
TEST(FuelswapPauses, TheRunKeepsTheScheduleGhgcheckCounts) {
  temp_workspace ws;
  ws.copy_from(testsupport::example_dir());
  const recorded_run r = run_recorded();
  ASSERT_EQ(r.error, "");
  std::size_t pauses = 0;
  for (std::size_t at = r.transcript.find("[pause "); at != std::string::npos; at = r.transcript.find("[pause ", at + 1))
    ++pauses;
  constexpr int subprojects = static_cast<int>(std::size(testsupport::example));
  constexpr int years = static_cast<int>(testsupport::example_years());
  EXPECT_EQ(pauses, static_cast<std::size_t>(modelio::pauses_after_count + subprojects * modelio::pauses_per_subproject +
                                             years * modelio::pauses_per_year));
}

TEST(FuelswapGolden, EdgeCaseFixture) {
  expect_matches_golden(testsupport::source_dir() / "tests/fixtures/small",
                        testsupport::source_dir() / "tests/golden/small");
}

TEST(FuelswapGolden, LargeValueFixture) {
  expect_matches_golden(testsupport::source_dir() / "tests/fixtures/large",
                        testsupport::source_dir() / "tests/golden/large");
}

// Runs with the console on a real descriptor; at each pause takes what has
// reached its other end. A line still in the console's buffer at a pause
// would show up after the pause marker instead of before it.
std::string run_on_descriptor(int fd, const std::function<std::string()>& arrived) {
  modelio::console out(fd);
  std::string transcript;
  modelio::run_io io{out, [&](int seconds) {
                       transcript += arrived();
                       transcript += "[pause " + std::to_string(seconds) + "]\n";
                     }};
  EXPECT_EQ(fuelswap::run(io), 0);
  out.flush();
  transcript += arrived();
  return transcript;
}

TEST(FuelswapConsole, EveryLineReachesAFileBeforeThePauseAfterIt) {
  temp_workspace ws;
  write_two_subprojects(ws);
  const std::string expected = run_recorded().transcript;
  const int fd = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  ASSERT_GE(fd, 0);
  std::size_t seen = 0;
  const std::string transcript = run_on_descriptor(fd, [&] {
    const std::string all = ws.read("stdout.txt");
    std::string fresh = all.substr(seen);
    seen = all.size();
    return fresh;
  });
  ::close(fd);
  EXPECT_EQ(transcript, expected);
}

TEST(FuelswapConsole, EveryLineReachesAPipeBeforeThePauseAfterIt) {
  temp_workspace ws;
  write_two_subprojects(ws);
  const std::string expected = run_recorded().transcript;
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  ASSERT_EQ(::fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
  const std::string transcript = run_on_descriptor(ends[1], [&] {
    std::string fresh;
    char chunk[4096];
    ssize_t n;
    while ((n = ::read(ends[0], chunk, sizeof chunk)) > 0) fresh.append(chunk, static_cast<std::size_t>(n));
    return fresh;
  });
  ::close(ends[0]);
  ::close(ends[1]);
  EXPECT_EQ(transcript, expected);
}

}  // namespace
