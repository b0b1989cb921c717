// The plausibility ranges at their borders, through the library as ghgreport
// calls it: a value just inside the flagged band gives nothing, one just
// beyond it one warning at its place.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "broken_workspaces.hpp"
#include "ghgcheck/check.hpp"

namespace {

using namespace ghgchecktest;

std::vector<ghgcheck::finding> of_code(const ghgcheck::report& r, std::string_view code) {
  std::vector<ghgcheck::finding> found;
  for (const ghgcheck::finding& f : r.findings())
    if (f.code == code) found.push_back(f);
  return found;
}

// One row of a factor table: label, consumption, then the three factors.
std::string factor_row(const std::array<std::string, 3>& factors) {
  char line[96];
  std::snprintf(line, sizeof line, "%-22s%7s%8s%11s%11s\n", "End use", "100.", factors[0].c_str(),
                factors[1].c_str(), factors[2].c_str());
  return line;
}

TEST(Plausibility, EachFactorRangeFlagsJustBeyondItsBand) {
  struct table {
    const char* file;
    std::array<std::string, 3> usual;
  };
  const std::array<table, 3> tables{{
      {"Processing/consemis_oils.txt", {"9.080", "0.00035", "0.000220"}},
      {"Processing/consemis_ngas.txt", {"0.05444", ".000005168", ".000000103"}},
      {"Processing/consemis_coal.txt", {"1885.", "0.220", "0.032"}},
  }};
  // Published range widened 10 times each way: inside, then beyond.
  // clang-format off
  const struct {
    std::size_t table, gas;
    const char* inside;
    const char* beyond;
  } cases[] = {
      {0, 0, "0.41", "0.39"},           {0, 1, "0.049", "0.051"},          {0, 2, "0.0000021", "0.0000019"},
      {1, 0, "0.59", "0.61"},           {1, 1, ".000000101", ".000000099"}, {1, 2, ".0000099", ".0000101"},
      {2, 0, "126.", "125."},           {2, 1, "72.", "72.1"},             {2, 2, "0.0021", "0.0020"},
  };
  // clang-format on
  constexpr std::array<int, 3> columns{30, 38, 49};
  for (const auto& c : cases) {
    for (const bool beyond : {false, true}) {
      temp_workspace ws;
      write_base(ws);
      std::array<std::string, 3> factors = tables[c.table].usual;
      factors[c.gas] = beyond ? c.beyond : c.inside;
      ws.write(tables[c.table].file, factor_row(factors));
      const auto found = of_code(ghgcheck::check_working_directory(), "GC503");
      const std::string label = std::string(tables[c.table].file) + " factor " + std::to_string(c.gas + 1) + " " +
                                (beyond ? c.beyond : c.inside);
      if (!beyond) {
        EXPECT_TRUE(found.empty()) << label << ": " << found.front().message;
        continue;
      }
      ASSERT_EQ(found.size(), 1u) << label;
      EXPECT_EQ(found[0].where, (ghgcheck::location{tables[c.table].file, 1, columns[c.gas]})) << label;
      EXPECT_EQ(found[0].level, ghgcheck::severity::warning);
    }
  }
}

// The published range widened by its margin (a fifth of each end), in the
// column's unit (coal's kg per short ton x 0.907185): inside gives nothing,
// beyond one GC504; the edges that real tables hold pass.
TEST(Plausibility, EachFactorOutsideItsPublishedRangeIsAWarning) {
  const std::array<std::array<std::string, 3>, 3> usual{{{"9.080", "0.00035", "0.000220"}, {"0.05444", ".000005168", ".000000103"}, {"1885.", "0.220", "0.032"}}};
  const std::array<const char*, 3> files{"Processing/consemis_oils.txt", "Processing/consemis_ngas.txt",
                                         "Processing/consemis_coal.txt"};
  // clang-format off
  const struct {
    std::size_t table, gas;
    const char* value;
    bool flagged;
  } cases[] = {
      // Just inside and just beyond the margin.
      {0, 0, "3.38", false},       {0, 0, "3.37", true},        {0, 0, "17.5", false},       {0, 0, "17.6", true},
      {0, 1, "0.0059", false},     {0, 1, "0.0061", true},      {0, 2, "0.0000167", false},  {0, 2, "0.0000166", true},
      {1, 0, "0.0719", false},     {1, 0, "0.0721", true},      {1, 1, ".000000834", false}, {1, 1, ".000000833", true},
      {1, 2, ".00000119", false},  {1, 2, ".00000121", true},
      {2, 0, "1050.", false},      {2, 0, "1049.", true},       {2, 0, "3068.", false},      {2, 0, "3069.", true},
      {2, 1, "8.64", false},       {2, 1, "8.65", true},        {2, 2, "0.0172", false},     {2, 2, "0.0171", true},
      // Published edges: ethane and petroleum coke; natural gas at 1 g CH4/MMBtu;
      // lignite and coal coke, coal CH4 at the energy industries' 1 g/MMBtu and
      // for residential use, coal N2O of lignite and of industrial coking coal,
      // each times 0.907185.
      {0, 0, "4.05", false},       {0, 0, "14.64", false},      {1, 1, ".000001028", false},
      {2, 0, "1259.7", false},     {2, 0, "2557.4", false},     {2, 1, "0.0129", false},     {2, 1, "7.20", false},
      {2, 2, "0.0206", false},     {2, 2, "0.0381", false},
      // Published per short ton, not multiplied by 0.907185: coal coke's CO2 still passes.
      {2, 0, "2819.", false},
  };
  // clang-format on
  constexpr std::array<int, 3> columns{30, 38, 49};
  for (const auto& c : cases) {
    temp_workspace ws;
    write_base(ws);
    std::array<std::string, 3> factors = usual[c.table];
    factors[c.gas] = c.value;
    ws.write(files[c.table], factor_row(factors));
    const ghgcheck::report r = ghgcheck::check_working_directory();
    const std::string label = std::string(files[c.table]) + " factor " + std::to_string(c.gas + 1) + " " + c.value;
    EXPECT_TRUE(of_code(r, "GC503").empty()) << label;
    const auto found = of_code(r, "GC504");
    ASSERT_EQ(found.size(), c.flagged ? 1u : 0u) << label << (found.empty() ? "" : ": " + found[0].message);
    if (c.flagged) {
      EXPECT_EQ(found[0].where, (ghgcheck::location{files[c.table], 1, columns[c.gas]})) << label;
      EXPECT_EQ(found[0].level, ghgcheck::severity::warning);
    }
  }
}

// Each year judged against the running median of its series: oil produced
// by sub-project a, with the onsite file as long and steady. Each case is
// the series and the codes with their lines.
TEST(Plausibility, EachYearIsJudgedAgainstItsSeries) {
  struct expected {
    const char* code;
    long line;
  };
  const struct {
    const char* what;
    std::vector<double> oil;
    std::vector<expected> found;
  } cases[] = {
      {"a spike of exactly 5 times", {1000, 1000, 5000, 1000, 1000}, {{"GC502", 3}}},
      {"4.9 times passes", {1000, 1000, 4900, 1000, 1000}, {}},
      {"a fifth", {1000, 1000, 200, 1000, 1000}, {{"GC502", 3}}},
      {"two neighbouring slipped years", {1000, 1100, 11000, 12000, 1300, 1400}, {{"GC502", 3}, {"GC502", 4}}},
      {"the first year", {10000, 1000, 1100, 1200, 1300}, {{"GC502", 1}}},
      {"the last year", {1000, 1100, 1200, 1300, 130}, {{"GC502", 5}}},
      {"three years, the middle one off", {1000, 10000, 1100}, {{"GC502", 2}}},
      {"a zero year is no production", {1000, 1100, 0, 1200, 1300}, {}},
      {"a zero year among small ones", {10, 12, 0, 11, 0, 13}, {}},
      {"a unit step from the fourth year on", {1000, 1100, 1200, 1.3, 1.4, 1.5}, {{"GC507", 4}}},
      {"a new field ramping up 20 times", {100, 200, 400, 800, 1600, 2000, 2000}, {}},
      {"a sharp ramp-up stays a warning", {100, 100, 2000, 2100, 2200, 2300}, {{"GC507", 3}}},
      {"a sharp fall stays a warning", {2000, 2100, 2200, 100, 100, 100}, {{"GC507", 4}}},
      {"a first two years low at an end are a step", {100, 100, 2000, 2100, 2200}, {{"GC507", 3}}},
  };
  for (const auto& c : cases) {
    temp_workspace ws;
    write_base(ws);
    std::string production, onsite;
    for (std::size_t i = 0; i < c.oil.size(); ++i) {
      const std::string year = std::to_string(2015 + i);
      production += annual_line(year, c.oil[i], 20000, 3000);
      onsite += annual_line(year, 400, 3, 1);
    }
    ws.write("Processing/numyears.txt", (c.oil.size() < 10 ? "  " : " ") + std::to_string(c.oil.size()) + "\n  2\n");
    ws.write("Production/prod_a.txt", production);
    ws.write("Onsite/onem_a.txt", onsite);
    const ghgcheck::report r = ghgcheck::check_working_directory();
    std::vector<std::string> got, want;
    for (const ghgcheck::finding& f : r.findings())
      if (f.code == "GC502" || f.code == "GC507")
        got.push_back(f.code + " " + f.where.file + ":" + std::to_string(f.where.line) + ":" +
                      std::to_string(f.where.column));
    for (const expected& e : c.found)
      want.push_back(std::string(e.code) + " Production/prod_a.txt:" + std::to_string(e.line) + ":5");
    EXPECT_EQ(got, want) << c.what;
  }
}

// Sub-project 1 produces one fuel only; its onsite emissions sit just inside
// or just beyond 0.05 and 500 g CO2e/MJ: the energy of each fuel, the
// weights of CH4 and N2O and both ends of the band tell.
TEST(Plausibility, OnsiteIntensityFlagsJustBeyondItsBand) {
  // clang-format off
  const struct {
    double oil, gas, coal;
    const char *co2, *ch4, *n2o;
    bool flagged;
  } cases[] = {
      {0, 1e6, 0, "55.", "0.", "0.", false},     {0, 1e6, 0, "53.", "0.", "0.", true},
      {0, 1e6, 0, "540000.", "0.", "0.", false}, {0, 1e6, 0, "545000.", "0.", "0.", true},
      {0, 1e6, 0, "0.", "2.2", "0.", false},     {0, 1e6, 0, "0.", "2.1", "0.", true},
      {0, 1e6, 0, "0.", "0.", "0.19", false},    {0, 1e6, 0, "0.", "0.", "0.17", true},
      {1e6, 0, 0, "310.", "0.", "0.", false},    {1e6, 0, 0, "300.", "0.", "0.", true},
      {0, 0, 1e6, "990.", "0.", "0.", false},    {0, 0, 1e6, "960.", "0.", "0.", true},
  };
  // clang-format on
  for (const auto& c : cases) {
    temp_workspace ws;
    write_base(ws);
    ws.write("Production/prod_a.txt", annual_line("2015", c.oil, c.gas, c.coal) + annual_line("2016", c.oil, c.gas, c.coal));
    ws.write("Onsite/onem_a.txt", annual_text("2015", c.co2, c.ch4, c.n2o) + annual_text("2016", c.co2, c.ch4, c.n2o));
    const auto found = of_code(ghgcheck::check_working_directory(), "GC501");
    const std::string label = std::string(c.co2) + " " + c.ch4 + " " + c.n2o + " for " + std::to_string(c.oil) + " " +
                              std::to_string(c.gas) + " " + std::to_string(c.coal);
    ASSERT_EQ(found.size(), c.flagged ? 1u : 0u) << label;
    if (c.flagged) {
      EXPECT_EQ(found[0].where, (ghgcheck::location{"Onsite/onem_a.txt", 1, 1})) << label;
    }
  }
}

// The library that ghgreport calls applies the acceptance file itself.
TEST(Acceptance, TheLibraryGivesTheAcceptedFinding) {
  temp_workspace ws;
  write_base(ws);
  ws.write("Onsite/onem_b.txt", onsite_b_in_2017);
  ws.write("Processing/accepted_findings.txt", "GC405 Onsite/onem_b.txt:2  the 2017 survey stands in for 2016\n");
  const ghgcheck::report r = ghgcheck::check_working_directory();
  ASSERT_EQ(r.findings().size(), 1u);
  EXPECT_EQ(r.findings()[0].code, "GC405");
  EXPECT_EQ(r.findings()[0].accepted_reason, "the 2017 survey stands in for 2016");
  EXPECT_EQ(r.warnings(), 0);
  EXPECT_EQ(r.accepted(), 1);
}

}  // namespace
