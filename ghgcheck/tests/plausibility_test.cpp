// The plausibility ranges at their borders, through the library as ghgreport
// calls it: a value just inside the flagged band gives nothing, one just
// beyond it one warning at its place.

#include <gtest/gtest.h>

#include <array>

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
      {2, 0, "131.", "129."},           {2, 1, "2.9", "3.1"},              {2, 2, "0.0021", "0.0019"},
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
