// Every file fuelswap reads, in turn: missing, cut one record short, and with
// a number spoiled. Each ends the run with one message naming the file and
// the record, and leaves the output of the sub-projects finished before it as
// it was written.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "file_size_limit.hpp"
#include "run_binary.hpp"
#include "swap_workspace.hpp"

namespace {

namespace fs = std::filesystem;
using namespace swaptest;
using testsupport::temp_workspace;

struct input_file {
  const char* path;
  int records;        // records the run reads from it
  const char* asked;  // why the last of them is read
  int number_column;  // first column of a number in its last record read, 0 when it holds only text
  int number_width;
  const char* field;  // that number's name
  bool a_done;        // the first sub-project is finished before this file is read
};

const input_file inputs[] = {
    {"Processing/fuel_parameters.txt", 4,
     "4 counts are read (rows of the oil, natural gas and coal tables, then the number of file names)", 1, 2,
     "number of file names", false},
    {"Processing/substitution_rates.txt", 6, "6 lines are read (a heading and 5 data lines)", 14, 6,
     "percentage of oil energy", false},
    {"Processing/project_areas.txt", 4, "Processing/fuel_parameters.txt line 4 asks for 4 names", 0, 0, "", false},
    {"Processing/numyears.txt", 2, "Processing/fuel_parameters.txt line 4 asks for 2 year counts (one per sub-project)",
     1, 3, "number of years", false},
    {"Production/prod_a.txt", 2, "Processing/numyears.txt line 1 asks for 2 years", 5, 13, "oil produced", false},
    {"Production/prod_b.txt", 1, "Processing/numyears.txt line 2 asks for 1 year", 5, 13, "oil produced", true},
};

enum class damage {
  missing,
  cut_short,
  spoiled_number
};

struct every_input_case {
  input_file file;
  damage kind;
};

void PrintTo(const every_input_case& c, std::ostream* os) { *os << c.file.path << " " << static_cast<int>(c.kind); }

std::vector<every_input_case> all_cases() {
  std::vector<every_input_case> out;
  for (const auto& f : inputs) {
    out.push_back({f, damage::missing});
    out.push_back({f, damage::cut_short});
    if (f.number_column > 0) out.push_back({f, damage::spoiled_number});
  }
  return out;
}

// Offset of the start of record `n` (1-based) in `content`.
std::size_t record_start(const std::string& content, int n) {
  std::size_t at = 0;
  for (int k = 1; k < n; ++k) at = content.find('\n', at) + 1;
  return at;
}

class FuelswapEveryInput : public testing::TestWithParam<every_input_case> {};

TEST_P(FuelswapEveryInput, EndsNamingTheFileAndRecord) {
  const auto& [file, kind] = GetParam();
  temp_workspace ws;
  write_two_subprojects(ws);
  const std::string path = file.path;
  std::string expected;
  switch (kind) {
    case damage::missing:
      fs::remove(ws.root() / path);
      expected = path + ": cannot open for reading: No such file or directory";
      break;
    case damage::cut_short: {
      const std::string content = ws.read(path);
      ws.write(path, content.substr(0, record_start(content, file.records)));
      const int kept = file.records - 1;
      expected = path + ": record " + std::to_string(file.records) + ": missing: " + file.asked + "; " +
                 (kept == 0 ? std::string("the file is empty") : "the file has " + std::to_string(kept));
      break;
    }
    case damage::spoiled_number: {
      std::string content = ws.read(path);
      content[record_start(content, file.records) + static_cast<std::size_t>(file.number_column - 1)] = '?';
      ws.write(path, content);
      expected = path + ": record " + std::to_string(file.records) + ", columns " +
                 std::to_string(file.number_column) + "-" +
                 std::to_string(file.number_column + file.number_width - 1) + " (" + file.field + "): \"?";
      break;
    }
  }
  const recorded_run r = run_recorded();
  EXPECT_TRUE(r.error.starts_with(expected)) << r.error << "\nexpected: " << expected;
  if (kind == damage::cut_short) {
    EXPECT_EQ(r.error, expected);
  }
  if (kind == damage::spoiled_number) {
    EXPECT_NE(r.error.find("\" is not a "), std::string::npos) << r.error;
  }
  if (file.a_done) {
    EXPECT_EQ(ws.read("Input/Substitutes/prod_a.txt"), output_a);
  }
}

std::string case_name(const testing::TestParamInfo<every_input_case>& info) {
  std::string name = info.param.file.path;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  static const char* const kinds[] = {"Missing", "CutShort", "SpoiledNumber"};
  return std::string(kinds[static_cast<int>(info.param.kind)]) + "_" + name;
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuelswapEveryInput, testing::ValuesIn(all_cases()), case_name);

TEST(FuelswapOutputs, AnOutputThatIsADirectoryEndsTheRunAtItsOpen) {
  temp_workspace ws;
  write_two_subprojects(ws);
  ws.make_dir("Input/Substitutes/prod_b.txt");
  const recorded_run r = run_recorded();
  EXPECT_EQ(r.error, "Input/Substitutes/prod_b.txt: cannot open for writing: Is a directory");
  EXPECT_EQ(ws.read("Input/Substitutes/prod_a.txt"), output_a);
}

// A disk that fills up (here a file size limit of 50 bytes, room for one
// 44-byte record) ends the run at the record that does not fit, not at the
// close: the second year's lines and pauses are the last ones.
TEST(FuelswapOutputs, AWriteThatFailsEndsTheRunAtItsRecord) {
  temp_workspace ws;
  write_two_subprojects(ws);
  const recorded_run r = [] {
    const testsupport::file_size_limit limit(50);
    return run_recorded();
  }();
  EXPECT_EQ(r.error, "Input/Substitutes/prod_a.txt: record 2: cannot write: File too large");
  EXPECT_EQ(r.transcript, count_line_2 + subproject_a_head + subproject_a_years);
  EXPECT_EQ(ws.read("Input/Substitutes/prod_a.txt"), output_a.substr(0, 44));  // the first record, whole
}

// Standard output that cannot be written fails at the first flush, which
// comes before the first pause: the real program costs no waiting here.
TEST(FuelswapOutputs, StandardOutputFullOrClosedIsAFailure) {
  const struct {
    const char* redirect;
    const char* reason;
  } cases[] = {{" >/dev/full", "No space left on device"}, {" >&-", "Bad file descriptor"}};
  for (const auto& c : cases) {
    temp_workspace ws(false);
    write_two_subprojects(ws);
    const auto run = testsupport::run_program("fuelswap", ws.root(), {}, c.redirect);
    EXPECT_EQ(run.status, 2) << c.redirect;
    EXPECT_EQ(run.err, std::string("fuelswap: standard output: cannot write a console line: ") + c.reason + "\n");
    EXPECT_FALSE(ws.exists("Input/Substitutes/prod_a.txt")) << "went on past the failed line";
  }
}

}  // namespace
