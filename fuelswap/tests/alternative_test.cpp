// The substitution alternative: the year rule, and whole runs of
// fuelswap --alternative against fuelswap's own files and ghgtally.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "example_workspace.hpp"
#include "fuelswap/alternative.hpp"
#include "fuelswap/substitution.hpp"
#include "modelio/alternative_marker.hpp"
#include "modelio/records.hpp"
#include "modelio/workspace.hpp"
#include "run_binary.hpp"
#include "temp_workspace.hpp"

namespace {

namespace fs = std::filesystem;
using fuelswap::onsite_assumption;
using testsupport::run_program;
using testsupport::temp_workspace;

// Comparing bit patterns allows no tolerance and, unlike ==, tells -0 from 0.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// The example workspace's rates (90/0/0, 5/85/20, 0/5/70 per cent).
fuelswap::substitution_rates example_rates() {
  fuelswap::rate_table t;
  // Each row gives the shares of oil, gas and coal energy that go into one product. Over the first
  // four rows every column adds up to 100 (90+5+0+5, 0+85+5+10, 0+20+70+10), but substitute_year
  // uses only the first three, so the substituted energy is lower than the produced energy.
  t.percent = {{{90.0f, 0.0f, 0.0f}, {5.0f, 85.0f, 20.0f}, {0.0f, 5.0f, 70.0f}, {5.0f, 10.0f, 10.0f}, {}}};
  return fuelswap::rates_from_percentages(t);
}

modelio::annual_record record(const char* year, float a, float b, float c) {
  return {modelio::text4(year), a, b, c};
}

// Checks alternative_of for single years. Production is compared with substitute_year after
// as_written, because the onsite figures are derived from the written, rounded production. The
// literal emissions pin down the order of the float operations.
TEST(AlternativeYear, ProductionAsFuelswapWritesItOnsiteByTheAssumption) {
  const fuelswap::substitution_rates rates = example_rates();
  // The Bakken's 2015: produced energy 181949600000, substituted 170888640000.
  const modelio::annual_record produced = record("2015", 24600000.0f, 38200000.0f, 0.0f);
  // The energy ratio is about 0.939209, so CH4 becomes 41200 x 0.939209 = 38695.4, written 38695,
  // and N2O 12 x 0.939209 = 11.27, written 11.
  const modelio::annual_record onsite = record("2015", 1905000.0f, 41200.0f, 12.0f);
  const struct {
    const char* name;
    modelio::annual_record production, onsite;
    onsite_assumption assumption;
    float co2, ch4, n2o;
  } cases[] = {
      // CO2: 1905000 / Ep = 1.0469934e-5, times Es = 1789192.625, written 1789193.
      // Taken as 1905000 x (Es / Ep) it is 1789192.5, and (1905000 x Es) / Ep
      // too: both written 1789192.
      {"own intensity", produced, onsite, onsite_assumption::own_intensity, 1789193.0f, 38695.0f, 11.0f},
      {"none", produced, onsite, onsite_assumption::none, 0.0f, 0.0f, 0.0f},
      // Nothing produced: 0, not 0/0 x 0.
      {"no production", record("2030", 0.0f, 0.0f, 0.0f), onsite, onsite_assumption::own_intensity, 0.0f, 0.0f,
       0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fuelswap::alternative_year y = fuelswap::alternative_of(c.production, c.onsite, rates, c.assumption);
    const fuelswap::substituted_production s =
        fuelswap::substitute_year(c.production.value1, c.production.value2, c.production.value3, rates);
    EXPECT_EQ(y.production.year.view(), c.production.year.view());
    // The third case pairs a production record of 2030 with an onsite record of 2015, which shows
    // that the year comes from the production record.
    EXPECT_EQ(y.onsite.year.view(), c.production.year.view());
    EXPECT_EQ(bits(y.production.value1), bits(*fuelswap::as_written(s.oils_substituted)));
    EXPECT_EQ(bits(y.production.value2), bits(*fuelswap::as_written(s.ngas_substituted)));
    EXPECT_EQ(bits(y.production.value3), bits(*fuelswap::as_written(s.coal_substituted)));
    EXPECT_EQ(bits(y.onsite.value1), bits(c.co2));
    EXPECT_EQ(bits(y.onsite.value2), bits(c.ch4));
    EXPECT_EQ(bits(y.onsite.value3), bits(c.n2o));
    EXPECT_EQ(y.unwritable, "");
  }
  // The substituted values of the first case as fuelswap's file holds them.
  const fuelswap::alternative_year y = fuelswap::alternative_of(produced, onsite, rates, onsite_assumption::none);
  // Exactly, 0.9 x 24600000 is 22140000; the expected value is what single precision yields, where
  // neighbouring floats of this size lie 2 apart. Coal comes from gas alone: 0.05 x 38200000 x
  // 1028 / 18495 = 106162.7, written 106163.
  EXPECT_EQ(bits(y.production.value1), bits(22139998.0f));
  EXPECT_EQ(bits(y.production.value2), bits(39409692.0f));
  EXPECT_EQ(bits(y.production.value3), bits(106163.0f));
}

// Pins the grouping of the sum in energy_of, and the rounding and the limits of as_written.
TEST(AlternativeYear, EnergyAndWrittenValues) {
  // (oil + gas) first: 1 x 5800 + 1e8 x 1028 = 102800005800 rounds to
  // 102800007168, plus 1 x 18495 gives 102800023552; gas + coal first
  // would give 102800031744.
  EXPECT_EQ(bits(fuelswap::energy_of(1.0f, 1.0e8f, 1.0f)), bits(102800023552.0f));
  EXPECT_EQ(bits(*fuelswap::as_written(588.62067f)), bits(589.0f));
  // The sign survives rounding to zero, which only the comparison by bits can show.
  EXPECT_EQ(bits(*fuelswap::as_written(-0.3f)), bits(-0.0f));
  EXPECT_TRUE(std::isinf(*fuelswap::as_written(std::numeric_limits<float>::infinity())));
  // 2.0e13 needs 14 digits and the point, 15 columns where the field has 13. Infinity, by
  // contrast, has a text that fits and reads back.
  EXPECT_FALSE(fuelswap::as_written(2.0e13f).has_value());
  // A value the file cannot hold is named, not written as asterisks.
  const fuelswap::alternative_year y = fuelswap::alternative_of(record("2015", 1.0e13f, 0.0f, 0.0f),
                                                                record("2015", 0.0f, 0.0f, 0.0f), example_rates(),
                                                                onsite_assumption::none);
  // Oil comes to about 9.0e12, 13 digits and the point, one column too many. Gas, at about 2.8e12,
  // does not fit either; the first value that fails is the one named.
  EXPECT_EQ(y.unwritable, "substituted oil");
}

// --- Whole runs ---------------------------------------------------------------

std::vector<std::string> lines_of(const std::string& text) {
  // A final line end adds no empty entry, so the number of lines equals the number of records.
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The items refer to the fields of r, so decoding fills r. A line that does not decode is
// reported, but the test goes on.
modelio::annual_record parsed(const std::string& line) {
  modelio::annual_record r;
  const auto items = modelio::annual_items(r);
  EXPECT_TRUE(modelio::decode_record(line, modelio::annual_layout(), items).ok()) << line;
  return r;
}

// Every file under `dir` and its bytes, for a folder that must not change.
std::vector<std::pair<std::string, std::string>> contents(const fs::path& dir) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file())
      out.emplace_back(fs::relative(e.path(), dir).string(), temp_workspace::read_file(e.path()));
  // Directory iteration has no specified order; sorting makes two snapshots comparable with ==.
  std::sort(out.begin(), out.end());
  return out;
}

// A scratch root with a copy of the example workspace in ws and room for the alternative beside
// it. The member ws must stay declared first, since source and alt are initialised from its root.
struct example_run {
  temp_workspace ws{false};
  fs::path source = ws.root() / "ws";
  fs::path alt = ws.root() / "alt";

  example_run() {
    fs::create_directory(source);
    fs::copy(testsupport::example_dir(), source, fs::copy_options::recursive);
  }
  // Runs from the root with relative names, so it also exercises that OUT is located from the
  // starting directory and not from DIR.
  testsupport::run_result alternative(const std::string& onsite, const std::string& out = "alt") const {
    return run_program("fuelswap", ws.root(), {"ws", "--alternative", out, "--onsite", onsite});
  }
};

// Whole runs under both assumptions, checked against files obtained in other ways. The snapshot of
// the source must be compared before fuelswap's ordinary run further down, because that run writes
// into the source's Input/Substitutes.
TEST(AlternativeRun, FilesAreFuelswapsProductionAndTheAssumedOnsiteAndGhgtallyRunsThere) {
  for (const char* onsite : {"own-intensity", "none"}) {
    SCOPED_TRACE(onsite);
    example_run run;
    const auto before = contents(run.source);
    const testsupport::run_result r = run.alternative(onsite);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(contents(run.source), before);  // nothing of the source is written
    EXPECT_EQ(lines_of(r.out).front(),
              std::string(" Substitution alternative of ws in alt (onsite assumption: ") +
                  (onsite == std::string("none") ? "none" : "own intensity") + ")");

    // fuelswap's own run, for its files in Input/Substitutes/.
    const std::string pause = "FUELSWAP_PAUSE_SECONDS=0 ";
    // A shell is used to change the folder, set the variable and discard the output in one
    // command. Without the zero every pause would take its default length.
    ASSERT_EQ(std::system(("cd " + testsupport::shell_quote(run.source.string()) + " && " + pause +
                           testsupport::shell_quote((testsupport::binary_dir() / "fuelswap").string()) +
                           " >/dev/null")
                              .c_str()),
              0);
    for (const auto& sub : testsupport::example) {
      SCOPED_TRACE(sub.production);
      const std::string name = std::string("prod_") + sub.name + ".txt";
      const std::string produced = temp_workspace::read_file(run.alt / sub.production);
      // The two files come from different code, annual_line here and write_annual_record in the
      // ordinary run, so equal bytes show that rounding and layout agree.
      EXPECT_EQ(produced, temp_workspace::read_file(run.source / "Input/Substitutes" / name));
      // Each onsite record: the rule restated, from the source's records and
      // the alternative's production as written.
      const auto source_production = lines_of(temp_workspace::read_file(run.source / sub.production));
      const auto source_onsite =
          lines_of(temp_workspace::read_file(run.source / (std::string("Onsite/onem_") + sub.name + ".txt")));
      const auto alt_production = lines_of(produced);
      const auto alt_onsite =
          lines_of(temp_workspace::read_file(run.alt / (std::string("Onsite/onem_") + sub.name + ".txt")));
      // These must be ASSERT, since the loop below indexes the lines up to sub.years.
      ASSERT_EQ(alt_production.size(), sub.years);
      ASSERT_EQ(alt_onsite.size(), sub.years);
      for (std::size_t i = 0; i < sub.years; ++i) {
        const modelio::annual_record p = parsed(source_production[i]);
        const modelio::annual_record o = parsed(source_onsite[i]);
        const modelio::annual_record s = parsed(alt_production[i]);
        // The energy factors are written out so that the expectation does not lean on energy_of;
        // the parentheses repeat its grouping, (oil + gas) first.
        const float ep = ((p.value1 * 5800.0f) + (p.value2 * 1028.0f)) + (p.value3 * 18495.0f);
        // Taken from the alternative's production as read back from its file, which is also what
        // alternative_of bases the emissions on.
        const float es = ((s.value1 * 5800.0f) + (s.value2 * 1028.0f)) + (s.value3 * 18495.0f);
        modelio::annual_record expected{p.year, 0.0f, 0.0f, 0.0f};
        if (onsite == std::string("own-intensity")) {
          // The quotient is formed before the product, as in alternative_of; the other order can
          // round to a neighbouring value.
          const float q1 = o.value1 / ep, q2 = o.value2 / ep, q3 = o.value3 / ep;
          expected.value1 = *fuelswap::as_written(q1 * es);
          expected.value2 = *fuelswap::as_written(q2 * es);
          expected.value3 = *fuelswap::as_written(q3 * es);
        }
        std::string line;
        const std::array<modelio::item_value, 4> items{
            modelio::value_of(expected.year), modelio::value_of(expected.value1), modelio::value_of(expected.value2),
            modelio::value_of(expected.value3)};
        modelio::encode_record(line, modelio::annual_layout(), items);
        EXPECT_EQ(alt_onsite[i], line) << "year " << i + 1;
      }
    }
    // The control files: the same tables, the same names and year counts, the mark.
    for (const char* copied : {"fuel_parameters.txt", "overall_parameters.txt", "consemis_oils.txt",
                               "consemis_ngas.txt", "consemis_coal.txt", "substitution_rates.txt", "uncertainty.txt"})
      EXPECT_EQ(temp_workspace::read_file(run.alt / "Processing" / copied),
                temp_workspace::read_file(run.source / "Processing" / copied))
          << copied;
    // The list is rebuilt from parsed names, not copied, so equality also confirms the order,
    // onsite names before production names, and the line ends.
    EXPECT_EQ(temp_workspace::read_file(run.alt / "Processing/project_areas.txt"),
              temp_workspace::read_file(run.source / "Processing/project_areas.txt"));
    // Given literally because the counts are rewritten in fields of three columns, whatever
    // spacing the source has.
    EXPECT_EQ(temp_workspace::read_file(run.alt / "Processing/numyears.txt"), " 12\n 12\n 10\n");
    const auto marker = modelio::parse_alternative_marker(temp_workspace::read_file(run.alt / "Processing/alternative.txt"));
    ASSERT_TRUE(marker.has_value());
    // The program was given the relative name ws, but the marker carries the resolved absolute
    // path.
    EXPECT_EQ(marker->source, fs::canonical(run.source).string());
    // The marker holds the wording with a space, not the option's spelling.
    EXPECT_EQ(marker->assumption, onsite == std::string("none") ? "none" : "own intensity");

    // ghgtally on the alternative gives the accounting of the substituted
    // production: the same stage files as a copy of the source whose
    // production files are fuelswap's and whose onsite files are the
    // alternative's.
    const fs::path by_hand = run.ws.root() / "by_hand";
    fs::copy(run.source, by_hand, fs::copy_options::recursive);
    for (const auto& sub : testsupport::example) {
      fs::copy_file(run.source / "Input/Substitutes" / (std::string("prod_") + sub.name + ".txt"),
                    by_hand / sub.production, fs::copy_options::overwrite_existing);
      const std::string onem = std::string("Onsite/onem_") + sub.name + ".txt";
      fs::copy_file(run.alt / onem, by_hand / onem, fs::copy_options::overwrite_existing);
    }
    const testsupport::run_result checked = run_program("ghgcheck", run.alt);
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;  // a whole working directory for both programs
    ASSERT_EQ(run_program("ghgtally", run.alt).status, 0);
    ASSERT_EQ(run_program("ghgtally", by_hand).status, 0);
    for (const auto& sub : testsupport::example)
      for (const auto& [stage, tag] : testsupport::stage_names) {
        const std::string file = std::string("Production/") + tag + "_" + sub.name + ".txt";
        EXPECT_EQ(temp_workspace::read_file(run.alt / file), temp_workspace::read_file(by_hand / file)) << file;
      }
  }
}

// Goes through the targets that are accepted (new, an earlier alternative, empty), then through
// those that are refused together with the wrong uses of the options.
TEST(AlternativeRun, WritesOnlyIntoANewEmptyOrEarlierAlternativesFolder) {
  example_run run;
  ASSERT_EQ(run.alternative("none").status, 0);
  // Again over itself, with the other assumption: replaced.
  const testsupport::run_result again = run.alternative("own-intensity");
  EXPECT_EQ(again.status, 0) << again.err;
  // This is the own-intensity CO2 value from the year test above. The first run wrote zeros under
  // "none", so finding it shows that the file was replaced.
  EXPECT_NE(temp_workspace::read_file(run.alt / "Onsite/onem_bakk.txt").find("1789193."), std::string::npos);

  // An empty folder needs no marker.
  fs::create_directories(run.ws.root() / "empty");
  EXPECT_EQ(run.alternative("none", "empty").status, 0);

  fs::create_directories(run.ws.root() / "busy");
  run.ws.write("busy/notes.txt", "mine\n");
  // Another source's alternative.
  fs::create_directories(run.ws.root() / "elsewhere/Processing");
  // The marker is well formed and differs only in its source, so the refusal comes from comparing
  // sources and not from parsing.
  run.ws.write("elsewhere/Processing/alternative.txt",
               "substitution alternative of /some/other/ws\nonsite assumption: none\n");
  run.ws.write("not_a_folder", "x\n");
  // Each message is only the beginning of the expected error, which leaves out the parts that
  // depend on the scratch folder's location.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } refused[] = {
      {{"ws", "--alternative", "busy", "--onsite", "none"},
       "fuelswap: busy: is not empty and is no substitution alternative (it has no Processing/alternative.txt)"},
      {{"ws", "--alternative", "elsewhere", "--onsite", "none"},
       "fuelswap: elsewhere: is the substitution alternative of /some/other/ws, not of "},
      {{"ws", "--alternative", "ws", "--onsite", "none"}, "fuelswap: ws: is the working directory itself"},
      {{"ws", "--alternative", "not_a_folder", "--onsite", "none"}, "fuelswap: not_a_folder: is not a folder"},
      {{"ws", "--alternative", "new"}, "fuelswap: --alternative needs --onsite none or --onsite own-intensity"},
      {{"ws", "--alternative", "new", "--onsite", "own"}, "fuelswap: --onsite takes none or own-intensity, not \"own\""},
      {{"ws", "--onsite", "none"}, "fuelswap: --onsite goes with --alternative OUT"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.message);
    // The snapshot covers the whole root, so files written to the source, to a refused target or
    // to "new" would all show up.
    const auto before = contents(run.ws.root());
    const testsupport::run_result r = run_program("fuelswap", run.ws.root(), c.args);
    EXPECT_EQ(r.status, 2);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
    EXPECT_EQ(contents(run.ws.root()), before);
  }
}

// The first two names, one climbing out and one absolute, are stopped by check_confined. The third
// already belongs to another sub-project and is stopped by the duplicate test at the end of
// plan_alternative.
TEST(AlternativeRun, NamesThatWouldLeaveTheFolderAreRefusedBeforeAnythingIsWritten) {
  for (const char* name : {"../prod_x.txt", "/tmp/prod_x.txt", "Production/prod_bakk.txt"}) {
    SCOPED_TRACE(name);
    example_run run;
    std::string areas = temp_workspace::read_file(run.source / "Processing/project_areas.txt");
    // 24 is the length of "Production/prod_perm.txt", so exactly that name is exchanged and its
    // line end stays.
    areas.replace(areas.find("Production/prod_perm.txt"), 24, name);
    run.ws.write("ws/Processing/project_areas.txt", areas);
    const testsupport::run_result r = run.alternative("none");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("fuelswap: ws/Processing/project_areas.txt: ", 0), 0u) << r.err;
    // The target folder is made only after planning has succeeded, so its absence shows that the
    // refusal came in time.
    EXPECT_FALSE(fs::exists(run.alt));
  }
}

}  // namespace
