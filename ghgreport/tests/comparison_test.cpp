// ghgreport --against: two working directories with known differences (a
// production value changed, a sub-project on one side only, years that
// differ), every cell of Report/comparison.csv against sums made here from
// the stage files, and the page's marks of either side.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "example_workspace.hpp"
#include "ghgreport/number_text.hpp"
#include "report_checks.hpp"
#include "run_binary.hpp"
#include "temp_workspace.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::temp_workspace;

// The order is that of the gas columns in a stage file, so the index g that read_side stores under
// also picks the name that the CSV's gas column must hold.
const char* const gas_names[] = {"CO2e", "CO2", "CH4", "N2O"};

// One side's stage files read here: [tag][year][stage][gas].
using side_values = std::map<std::string, std::map<std::string, std::array<std::array<double, 4>, 4>>>;

// Builds one side's figures from the stage files alone, so the expected cells don't depend on
// ghgreport's own reading of them. A line is fixed-width: four characters of year, then four
// columns of 14. The third gas (g = 2), for example, is read from offset 4 + 14 * 2 = 32. A blank
// or cut-off line makes substr or std::stod throw, which fails the test rather than counting as
// zero.
side_values read_side(const fs::path& dir, const std::vector<std::string>& tags) {
  side_values out;
  for (const std::string& tag : tags)
    for (std::size_t s = 0; s < 4; ++s) {
      // The second half of a stage_names pair is the part used in file names; the first half is
      // the stage's text in the CSV, used when the expected keys are built.
      const fs::path file = dir / ("Production/" + std::string(testsupport::stage_names[s].second) + "_" + tag + ".txt");
      const auto lines = reportchecks::lines_of(temp_workspace::read_file(file));
      for (const std::string& line : lines)
        for (std::size_t g = 0; g < 4; ++g) out[tag][line.substr(0, 4)][s][g] = std::stod(line.substr(4 + 14 * g, 14));
    }
  return out;
}

// The example, and beside it an alternative without pwdr, with two years
// fewer of bakk and perm's 2016 oil production lowered.
class Comparison : public ::testing::Test {
 protected:
  // Runs before each test, on a fresh fixture object, so a test may change either side freely. The
  // edits to the alternative must come before ghgtally runs: a production file changed after the
  // run makes its results stale, and ghgreport then marks them.
  void SetUp() override {
    fs::copy(testsupport::example_dir(), root_.root() / "proposed", fs::copy_options::recursive);
    fs::copy(testsupport::example_dir(), root_.root() / "alternative", fs::copy_options::recursive);
    // Index 3 is the fourth line of the file. The 4 put there agrees with the four paths written
    // to project_areas.txt next; the two have to change together.
    alt("Processing/fuel_parameters.txt", replace_line(read_alt("Processing/fuel_parameters.txt"), 3, " 4"));
    alt("Processing/project_areas.txt",
        "Onsite/onem_bakk.txt\nOnsite/onem_perm.txt\nProduction/prod_bakk.txt\nProduction/prod_perm.txt\n");
    // One line per sub-project, in the order of the list above: 10 years for bakk and 12 for perm.
    alt("Processing/numyears.txt", " 10\n 12\n");
    std::string perm = read_alt("Production/prod_perm.txt");
    // Takes the first "2016" in the file as the start of that year's line. The check that follows
    // keeps npos out of substr, which would throw.
    const auto at = perm.find("2016");
    ASSERT_NE(at, std::string::npos);
    const std::string line = perm.substr(at, perm.find('\n', at) - at);
    std::string changed = line;
    // The new text is exactly as wide as the 13 characters it replaces (four blanks and nine
    // characters of number), so whatever follows on the line stays in its column.
    changed.replace(4, 13, "    60000000.");
    perm.replace(at, line.size(), changed);
    alt("Production/prod_perm.txt", perm);
    for (const char* side : {"proposed", "alternative"})
      ASSERT_EQ(testsupport::run_program("ghgtally", root_.root() / side).status, 0) << side;
  }

  // Here k counts from zero, and a text with too few lines makes at() throw. The lines are joined
  // again with a newline after each, so the result ends in one whether or not the input did.
  static std::string replace_line(const std::string& text, std::size_t k, const std::string& with) {
    std::vector<std::string> lines = reportchecks::lines_of(text);
    lines.at(k) = with;
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
  }
  std::string read_alt(const std::string& file) const { return root_.read("alternative/" + file); }
  void alt(const std::string& file, const std::string& text) const { root_.write("alternative/" + file, text); }

  // Reports on proposed against alternative. The path is relative to the directory the program
  // runs in, which is why both sides sit next to each other under root_. Further options go after
  // --against.
  testsupport::run_result compare(std::vector<std::string> extra = {}) const {
    std::vector<std::string> args{"--against", "../alternative"};
    args.insert(args.end(), extra.begin(), extra.end());
    return testsupport::run_program("ghgreport", root_.root() / "proposed", args);
  }

  temp_workspace root_{false};
};

TEST_F(Comparison, EveryCellIsTheHandMadeSumDifferenceAndChange) {
  // Display names on the side reported on: in the CSV beside the key.
  root_.write("proposed/Processing/display_names.txt", "# tag name\nbakk  Bakken\npwdr Powder River\n");
  // The display names were written after ghgtally's run, yet status 0 is expected: adding them
  // does not make the results stale, unlike a changed production file.
  const auto r = compare();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(" Wrote Report/comparison.csv\n"), std::string::npos) << r.out;

  const side_values here = read_side(root_.root() / "proposed", {"bakk", "perm", "pwdr"});
  const side_values there = read_side(root_.root() / "alternative", {"bakk", "perm"});
  // Expected cells by (tag, stage, gas, year), "" for the sum over the years.
  using key = std::tuple<std::string, std::string, std::string, std::string>;
  // The first of the pair is the proposed side, the second the alternative. An empty optional says
  // that the side has no such figure, which the CSV must show as an empty cell and not as 0.
  std::map<key, std::pair<std::optional<double>, std::optional<double>>> expected;
  // Adds one side into the expected cells. A single figure goes into four of them: its tag and
  // "all", each for its year and for the sum over the years. The results are later compared for
  // exact equality, so a different order of additions could change the last bits and fail the
  // test.
  const auto add_side = [&](const side_values& side, bool mine) {
    for (const auto& [tag, years] : side)
      for (const auto& [year, values] : years)
        for (std::size_t s = 0; s < 4; ++s)
          for (std::size_t g = 0; g < 4; ++g) {
            const std::string stage = testsupport::stage_names[s].first;
            for (const std::string& t : {tag, std::string("all")})
              for (const std::string& y : {year, std::string()}) {
                // Indexing creates a cell with both sides empty the first time a key turns up, so
                // a year that one side lacks keeps that side empty.
                auto& cell = expected[{t, stage, gas_names[g], y}];
                std::optional<double>& v = mine ? cell.first : cell.second;
                v = v.value_or(0.0) + values[s][g];
              }
          }
  };
  add_side(here, true);
  add_side(there, false);

  std::string problem;
  const auto rows = reportchecks::read_csv(root_.read("proposed/Report/comparison.csv"), problem);
  ASSERT_TRUE(rows.has_value()) << problem;
  ASSERT_EQ((*rows)[0], (std::vector<std::string>{"subproject", "tag", "production_file", "name", "against_subproject",
                                                  "against_production_file", "stage", "gas", "year", "all_years",
                                                  "value_t", "against_t", "difference_t", "change_percent"}));
  // The extra one is the header. This count catches rows left out, while the lookup of each row's
  // key in the loop catches rows that should not be there.
  ASSERT_EQ(rows->size(), expected.size() + 1);
  // The first six cells of a row follow from its tag alone. Both numbers are 0 for the sum over
  // sub-projects, and a sub-project without a counterpart has its two against cells empty.
  const std::map<std::string, std::vector<std::string>> keys{
      {"all", {"0", "all", "", "", "0", ""}},
      {"bakk", {"1", "bakk", "Production/prod_bakk.txt", "Bakken", "1", "Production/prod_bakk.txt"}},
      {"perm", {"2", "perm", "Production/prod_perm.txt", "", "2", "Production/prod_perm.txt"}},
      {"pwdr", {"3", "pwdr", "Production/prod_pwdr.txt", "Powder River", "", ""}},  // only here
  };
  // Keeps an empty cell apart from a written 0. As the parsed values are compared exactly, the CSV
  // has to write enough digits for a double to be read back unchanged.
  const auto number = [](const std::string& cell) -> std::optional<double> {
    if (cell.empty()) return std::nullopt;
    return std::stod(cell);
  };
  std::size_t changed = 0;
  for (std::size_t k = 1; k < rows->size(); ++k) {
    const auto& row = (*rows)[k];
    ASSERT_EQ(row.size(), 14u);
    SCOPED_TRACE(row[1] + " " + row[6] + " " + row[7] + " " + row[8]);
    EXPECT_EQ(std::vector<std::string>(row.begin(), row.begin() + 6), keys.at(row[1]));
    // The sum over the years is told by an empty year together with a 1 in all_years.
    EXPECT_EQ(row[9], row[8].empty() ? "1" : "0");
    const auto found = expected.find({row[1], row[6], row[7], row[8]});
    ASSERT_NE(found, expected.end());
    const auto [mine, theirs] = found->second;
    EXPECT_EQ(number(row[10]), mine);
    EXPECT_EQ(number(row[11]), theirs);
    // A difference needs a figure on both sides; a missing one is not taken as zero. With 110 here
    // and 100 there, the row would hold a difference of 10 and a change of 10 percent.
    if (mine && theirs) {
      const double d = *mine - *theirs;
      EXPECT_EQ(number(row[12]), d);
      // A change from zero has no percentage, so that cell stays empty while the difference is
      // still given.
      if (std::fabs(*theirs) > 0.0) {
        EXPECT_EQ(number(row[13]), 100.0 * d / *theirs);
      } else {
        EXPECT_EQ(row[13], "");
      }
      changed += std::fabs(d) > 0.0 ? 1 : 0;
    } else {
      EXPECT_EQ(row[12], "");
      EXPECT_EQ(row[13], "");
    }
  }
  // Every year of perm (from 2016 on, through the changed production), the
  // two years of bakk the alternative lacks and its sums: something differs.
  EXPECT_GT(changed, 0u);
  // Makes sure the fixture's lowered 2016 production really reached the results; without that, the
  // cell checks could pass on two equal sides.
  const auto& perm2016 = expected.at({"perm", "total", "CO2e", "2016"});
  EXPECT_NE(perm2016.first, perm2016.second);
  const auto& bakk2026 = expected.at({"bakk", "total", "CO2e", "2026"});
  EXPECT_TRUE(bakk2026.first && !bakk2026.second);

  // The page: the sentence at the top, the unmatched sub-project, both charts.
  const std::string page = root_.read("proposed/Report/index.html");
  EXPECT_EQ(reportchecks::xml_problem(page), "");
  const auto section = page.find("<section id=\"comparison\"");
  ASSERT_NE(section, std::string::npos);
  EXPECT_LT(section, page.find("<table"));
  EXPECT_NE(page.find("<strong>proposed</strong> emits ", section), std::string::npos);
  EXPECT_NE(page.find(" more than <strong>alternative</strong> over 2015\u20132026", section), std::string::npos);
  EXPECT_NE(page.find("data-unmatched=\"here\">Only in <strong>proposed</strong>, compared with nothing on the other "
                      "side: <span class=\"tag\">pwdr</span>"),
            std::string::npos);
  // The display name beside the number, tag and file.
  EXPECT_NE(page.find("<span class=\"name\">Powder River</span> <span class=\"tag\">pwdr</span> "
                      "<code>Production/prod_pwdr.txt</code>"),
            std::string::npos);
  // Starting the search at the line break ties the match to the beginning of a row, and the fourth
  // cell shows that the display name also reaches stages.csv.
  EXPECT_NE(root_.read("proposed/Report/stages.csv").find("\r\n3,pwdr,Production/prod_pwdr.txt,Powder River,total,"),
            std::string::npos);
  // With nothing to mark, the page carries the clean notes and must not have the block of marks.
  EXPECT_NE(page.find("id=\"comparison-clean\""), std::string::npos);
  EXPECT_NE(page.find("id=\"inputs-clean\""), std::string::npos);
  EXPECT_EQ(page.find("id=\"comparison-marks\""), std::string::npos);
  EXPECT_NE(page.find("<svg class=\"chart comparison-both\""), std::string::npos);
  EXPECT_NE(page.find("<svg class=\"chart comparison-difference\""), std::string::npos);
  EXPECT_NE(page.find("<rect data-year=\"2016\""), std::string::npos);

  // Without --against the report is as before and writes no comparison.
  temp_workspace plain;
  fs::copy(testsupport::example_dir(), plain.root(), fs::copy_options::recursive);
  ASSERT_EQ(testsupport::run_program("ghgtally", plain.root()).status, 0);
  const auto alone = testsupport::run_program("ghgreport", plain.root());
  EXPECT_EQ(alone.status, 0) << alone.err;
  EXPECT_FALSE(plain.exists("Report/comparison.csv"));
  EXPECT_EQ(plain.read("Report/index.html").find("id=\"comparison\""), std::string::npos);
}

// Status 1 stands for a report that is written but marked, as opposed to 2, where nothing is
// written. The labels replace the directory names in the page's text: the first is for the side
// reported on, the second for the other.
TEST_F(Comparison, AMarkedSideIsMarkedAndTheLabelsAndTheNetEmissionsAreSaid) {
  // The alternative's inputs changed after its run: stale results there.
  alt("Production/prod_bakk.txt", read_alt("Production/prod_bakk.txt") + "\n");
  alt("Processing/alternative.txt", "substitution alternative of ../proposed\nonsite assumption: own intensity\n");
  const auto r = compare({"--labels", "Action,No action"});
  EXPECT_EQ(r.status, 1) << r.err;
  // The file is named by its path from the directory reported on, so the warning shows which side
  // it is about.
  EXPECT_NE(r.err.find("warning: sub-project 1 (../alternative/Production/prod_bakk.txt): "), std::string::npos)
      << r.err;
  const std::string page = root_.read("proposed/Report/index.html");
  const auto marks = page.find("<div class=\"alarm\" id=\"comparison-marks\">");
  ASSERT_NE(marks, std::string::npos);
  EXPECT_NE(page.find("This comparison is drawn from marked results", marks), std::string::npos);
  EXPECT_NE(page.find("<li><strong>No action</strong>: ", marks), std::string::npos);
  // The side whose inputs are unchanged must not be listed among the marks.
  EXPECT_EQ(page.find("<li><strong>Action</strong>", marks), std::string::npos);
  EXPECT_NE(page.find("The project's net emissions, what <strong>Action</strong> emits beyond its substitution "
                      "alternative <strong>No action</strong>, are "),
            std::string::npos);
  EXPECT_NE(page.find("the project's own onsite emissions per unit of energy produced"), std::string::npos);
}

// All the runs here end with status 2. The check at the end covers them together: none may have
// left a comparison.csv behind.
TEST_F(Comparison, BadOptionsAndAMissingOtherSideWriteNothing) {
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--labels", "A"}, "--labels \"A\": two labels"},
      {{"--labels", "A,"}, "two labels"},
      {{"--labels", "A,B,C"}, "two labels"},
  };
  for (const auto& c : cases) {
    const auto r = compare(c.args);
    EXPECT_EQ(r.status, 2) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  const auto only_labels = testsupport::run_program("ghgreport", root_.root() / "proposed", {"--labels", "A,B"});
  EXPECT_EQ(only_labels.status, 2);
  EXPECT_NE(only_labels.err.find("--labels: only with --against"), std::string::npos) << only_labels.err;
  const auto missing =
      testsupport::run_program("ghgreport", root_.root() / "proposed", {"--against", "../nowhere"});
  EXPECT_EQ(missing.status, 2);
  // The whole of the error output is compared, so a second message or a changed wording fails
  // here. The last part is the system's text for a path that does not exist.
  EXPECT_EQ(missing.err, "ghgreport: ../nowhere: cannot enter the working directory: No such file or directory\n");
  // Comes after the other cases because it breaks the alternative for any later run of this test.
  fs::remove(root_.root() / "alternative/Processing/numyears.txt");
  const auto broken = compare();
  EXPECT_EQ(broken.status, 2);
  EXPECT_NE(broken.err.find("../alternative/Processing/numyears.txt"), std::string::npos) << broken.err;
  EXPECT_FALSE(root_.exists("proposed/Report/comparison.csv"));
}

// ghguncertainty --against's difference on the page: how to get it, its
// range for the total (the file's own figures), zero for identical
// directories, and a file of another run left off and marked.
TEST_F(Comparison, TheDifferencesRangeIsTheFilesAndOnlyWhenItBelongsToThisComparison) {
  // Reads the page anew at each call, since every comparison writes it again.
  const auto page_of = [&] { return root_.read("proposed/Report/index.html"); };
  const auto plain = compare();
  ASSERT_NE(plain.status, 2) << plain.err;
  std::string page = page_of();
  EXPECT_NE(page.find("run <code>ghguncertainty . --against ../alternative</code> for the difference's range"),
            std::string::npos);
  EXPECT_EQ(page.find("range of the difference:"), std::string::npos);

  // The file's row over all sub-projects and years, its p2.5 and p97.5.
  const auto total_range = [&](const std::string& dir) {
    // Picks the row by its leading cells, splits it at the commas and returns the cells at index
    // 11 and 13. The last cell has no comma after it and is added after the loop. The split knows
    // nothing of quoted cells.
    for (const std::string& line : reportchecks::lines_of(root_.read(dir + "/Report/uncertainty-difference.csv")))
      if (line.starts_with("0,all,,true,total,,true,")) {
        std::vector<std::string> f;
        std::size_t from = 0;
        for (std::size_t at; (at = line.find(',', from)) != std::string::npos; from = at + 1) f.push_back(line.substr(from, at - from));
        f.push_back(line.substr(from));
        return std::pair{std::stod(f.at(11)), std::stod(f.at(13))};
      }
    // ASSERT macros cannot be used where a value is returned, so the failure is recorded and a
    // placeholder pair returned. The test still fails even where 0 and 0 would be the expected
    // range.
    ADD_FAILURE() << "no row of all";
    return std::pair{0.0, 0.0};
  };
  const std::vector<std::string> uncertainty{"--draws", "200", "--against", "../alternative"};
  ASSERT_EQ(testsupport::run_program("ghguncertainty", root_.root() / "proposed", uncertainty).status, 0);
  const auto [low, high] = total_range("proposed");
  EXPECT_LT(low, high);
  const auto with = compare();
  EXPECT_NE(with.status, 2) << with.err;
  EXPECT_EQ(with.err.find("difference"), std::string::npos) << with.err;
  page = page_of();
  EXPECT_EQ(reportchecks::xml_problem(page), "");
  const auto headline = page.find("<p class=\"headline\" id=\"comparison-headline\">");
  ASSERT_NE(headline, std::string::npos);
  // Cuts out the headline paragraph, so that a match elsewhere on the page cannot satisfy the
  // checks below.
  const std::string sentence = page.substr(headline, page.find("</p>", headline) - headline);
  // The title holds the file's own limits in tonnes, while the visible text is in Mt. The limits
  // are formatted with ghgreport's own function, so this checks which figures are shown, not how
  // they are grouped.
  EXPECT_NE(sentence.find(" (95\u00a0% range of the difference: <span title=\"" + ghgreport::signed_grouped(low) +
                          " to " + ghgreport::signed_grouped(high) + " t\">"),
            std::string::npos)
      << sentence;
  EXPECT_NE(sentence.find(" Mt</span>, by common random numbers)."), std::string::npos) << sentence;
  // Per sub-project: the two matched ones; pwdr, only here, has no range.
  const auto note = page.find("<p class=\"note\" id=\"comparison-range\">");
  ASSERT_NE(note, std::string::npos);
  const std::string by_sub = page.substr(note, page.find("</p>", note) - note);
  EXPECT_NE(by_sub.find("<span class=\"tag\">bakk</span> <span title="), std::string::npos) << by_sub;
  EXPECT_NE(by_sub.find("<span class=\"tag\">perm</span> <span title="), std::string::npos) << by_sub;
  EXPECT_EQ(by_sub.find("pwdr"), std::string::npos) << by_sub;
  // The range belongs to the page; comparison.csv gets no column for it.
  EXPECT_EQ(root_.read("proposed/Report/comparison.csv").find("p2.5"), std::string::npos);
  // Asked percentiles end the difference's rows: its columns are found by name, the range is the same.
  ASSERT_EQ(testsupport::run_program("ghguncertainty", root_.root() / "proposed",
                                     {"--draws", "200", "--against", "../alternative", "--percentiles", "5,95"})
                .status,
            0);
  // Exact equality holds only if both runs make the same draws, so this also checks that a
  // repeated run gives the same figures.
  EXPECT_EQ(total_range("proposed"), std::pair(low, high));
  const auto asked = compare();
  EXPECT_NE(asked.status, 2) << asked.err;
  EXPECT_EQ(asked.err.find("difference"), std::string::npos) << asked.err;
  EXPECT_NE(page_of().find(" (95\u00a0% range of the difference: <span title=\"" + ghgreport::signed_grouped(low) +
                           " to " + ghgreport::signed_grouped(high) + " t\">"),
            std::string::npos);

  // A run without --against leaves the file, which its manifest no longer names.
  ASSERT_EQ(testsupport::run_program("ghguncertainty", root_.root() / "proposed", {"--draws", "200"}).status, 0);
  // The old file must still be there, or the warning expected next would not be about a file from
  // another run.
  ASSERT_TRUE(root_.exists("proposed/Report/uncertainty-difference.csv"));
  const auto other_run = compare();
  EXPECT_EQ(other_run.status, 1) << other_run.err;
  EXPECT_NE(other_run.err.find("warning: Report/uncertainty-difference.csv is not the file ghguncertainty's last "
                               "run wrote: run ghguncertainty --against again (by "
                               "Report/uncertainty-manifest.txt); the difference's range is not shown"),
            std::string::npos)
      << other_run.err;
  page = page_of();
  EXPECT_EQ(page.find("range of the difference:"), std::string::npos);
  EXPECT_NE(page.find("id=\"comparison-range\" data-left-off=\"1\">The difference's 95\u00a0% range is left off: "
                      "Report/uncertainty-difference.csv is not the file ghguncertainty&#39;s last run wrote"),
            std::string::npos);
  const auto marks = page.find("<div class=\"alarm\" id=\"comparison-marks\">");
  ASSERT_NE(marks, std::string::npos);
  EXPECT_NE(page.find("uncertainty-difference.csv is not the file", marks), std::string::npos);

  // Identical directories: exactly zero.
  fs::copy(root_.root() / "proposed", root_.root() / "same", fs::copy_options::recursive);
  ASSERT_EQ(testsupport::run_program("ghguncertainty", root_.root() / "proposed",
                                     {"--draws", "200", "--against", "../same"})
                .status,
            0);
  // With common random numbers both sides use the same draws, so for identical directories every
  // draw's difference is x - x = 0 and both limits are exactly zero, not merely close to it.
  EXPECT_EQ(total_range("proposed"), std::pair(0.0, 0.0));
  const auto same = testsupport::run_program("ghgreport", root_.root() / "proposed", {"--against", "../same"});
  EXPECT_NE(same.status, 2) << same.err;
  EXPECT_NE(page_of().find("(95\u00a0% range of the difference: <span title=\"0 to 0 t\">0 to 0 Mt</span>, by "
                           "common random numbers)."),
            std::string::npos);
}

}  // namespace
