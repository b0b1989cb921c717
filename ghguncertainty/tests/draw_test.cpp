// The national groups of a draw: each kind scales the value it names, and
// the draw then gives exactly what ghgtally's own functions give for inputs
// scaled by hand. One sub-project, one year, two-row tables.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "accounting/accounting.hpp"
#include "accounting/year_lanes.hpp"
#include "ghguncertainty/draw.hpp"
#include "ghguncertainty/monte_carlo.hpp"
#include "ghguncertainty/progress.hpp"
#include "run_binary.hpp"
#include "temp_workspace.hpp"

namespace {

using namespace ghguncertainty;

// Builds a national table as it stands when read: `share` holds raw amounts, not fractions, and
// `column_total` must equal their sum. The second row's factor differs from the first by another
// ratio for each gas (1.5, 10/7, 9/5), so a change in the row weights moves each gas differently.
accounting::factor_table two_rows(float share1, float share2, float factor) {
  accounting::factor_table t;
  t.name.resize(2);
  t.share = {share1, share2};
  t.co2 = {factor, 1.5f * factor};
  t.ch4 = {factor / 1000.0f, factor / 700.0f};
  t.n2o = {factor / 9000.0f, factor / 5000.0f};
  t.column_total = share1 + share2;
  return t;
}

// The inputs are left as read: shares are not yet fractions and no midstream intensity is derived.
// Both `expected` and `prepare_national` start from this state, so passing in values already
// derived would derive them twice. Production and onsite each hold one record, paired by index.
workspace_inputs small_workspace() {
  workspace_inputs in;
  in.oil = two_rows(3.0f, 5.0f, 0.43f);
  in.natural_gas = two_rows(7.0f, 2.0f, 0.054f);
  in.coal = two_rows(1.0f, 4.0f, 2.1f);
  // The index is the fuel: the cases below scale entry 1 for natural gas and entry 2 for coal.
  // Each entry has its own figures, so scaling the wrong fuel gives other results.
  in.midstream_as_read[0] = {110.0f, 7.0f, 0.9f, 2500.0f, 0.12f};
  in.midstream_as_read[1] = {240.0f, 31.0f, 0.4f, 30000.0f, 0.05f};
  in.midstream_as_read[2] = {15.0f, 60.0f, 0.7f, 900.0f, 0.3f};
  subproject_inputs sub;
  modelio::annual_record produced;
  produced.value1 = 1200.0f;
  produced.value2 = 5300.0f;
  produced.value3 = 800.0f;
  modelio::annual_record emitted;
  emitted.value1 = 40.0f;
  emitted.value2 = 3.0f;
  emitted.value3 = 0.2f;
  sub.production = {produced};
  sub.onsite = {emitted};
  in.subprojects = {sub};
  return in;
}

// Fills in what every test group needs; the caller then sets `row`, `which_gas` or `field` where
// its kind uses one. The 10 % spread does not enter the tests that hand over their multipliers;
// only the progress test, which runs the whole Monte Carlo, draws from it.
group group_of(group_kind kind, fuel f) {
  group g;
  g.kind = kind;
  g.which_fuel = f;
  g.spread.lower_percent = g.spread.upper_percent = 10.0;
  return g;
}

using cells_of_year = std::array<float, cell_rows>;

// A year's cells from account_year's values: each stage's CO2e, then the
// total's CO2, CH4 and N2O.
cells_of_year cells_of(const accounting::year_emissions& e) {
  cells_of_year out{};
  for (std::size_t s = 0; s < modelio::stage_count; ++s) out[s] = accounting::values_of(e, modelio::stages[s]).co2e;
  const accounting::stage_values& total = accounting::values_of(e, modelio::stage::total);
  // These three rows follow the stages' rows, so `cell_rows` must be at least `stage_count` + 3:
  // with four stages, rows 4, 5 and 6.
  out[modelio::stage_count] = total.co2;
  out[modelio::stage_count + 1] = total.ch4;
  out[modelio::stage_count + 2] = total.n2o;
  return out;
}

// The cells of the sub-project's one year, as ghgtally computes them from
// `in` once `scale` has changed its national inputs.
cells_of_year expected(workspace_inputs in, const std::function<void(workspace_inputs&)>& scale) {
  // The scaling has to come before the shares and intensities are derived, as a group acts on the
  // values as read. Gas row 2 times 1.21 is 2.42 of 9.42, a share of 0.257; scaling the finished
  // share would give 2/9 * 1.21 = 0.269. `in` is a copy, so the caller's inputs stay unscaled for
  // the next case.
  scale(in);
  accounting::compute_national_shares(in.oil, in.natural_gas, in.coal);
  accounting::derive_midstream_intensities(in.midstream_as_read);
  const accounting::national_tables tables{in.oil, in.natural_gas, in.coal, in.midstream_as_read};
  const accounting::year_emissions e =
      accounting::account_year(in.subprojects[0].production[0], in.subprojects[0].onsite[0], tables);
  return cells_of(e);
}

// Runs one group through the program's own path, with the multiplier given rather than sampled:
// plan, national tables, then the sub-project's cells. The result has room for `cell_rows` values,
// that is for one year, so `in` must hold a sub-project of one year only.
cells_of_year drawn(const workspace_inputs& in, const group& g, float m) {
  const std::vector<group> groups{g};
  const group_plan plan = plan_groups(groups, 1);
  const std::array<float, 1> multipliers{m};
  national_draw national;
  prepare_national(in, groups, plan, multipliers, national);
  cells_of_year cells{};
  account_subproject(in.subprojects[0], plan.subprojects[0], multipliers, national, cells);
  return cells;
}

// Comparing bits is stricter than comparing floats: it tells 0 from -0, and a NaN equals itself
// when its bits are the same.
std::array<std::uint32_t, cell_rows> bits(const cells_of_year& v) {
  std::array<std::uint32_t, cell_rows> out{};
  for (std::size_t i = 0; i < cell_rows; ++i) out[i] = std::bit_cast<std::uint32_t>(v[i]);
  return out;
}

// One group and the same change written by hand. The two must describe the same value, since the
// test holds one against the other.
struct national_case {
  std::string name;
  group g;
  std::function<void(workspace_inputs&, float)> scale;  // what the group does to the inputs as read
};

std::vector<national_case> national_cases() {
  std::vector<national_case> cases;
  {
    group g = group_of(group_kind::factor, fuel::oil);
    g.which_gas = gas::co2;
    cases.push_back({"factor oil co2 (whole column)", g, [](workspace_inputs& in, float m) {
                       // The group's `row` is left at its default here, which stands for the whole
                       // column, so each row is scaled.
                       for (float& v : in.oil.co2) v = v * m;
                     }});
  }
  {
    group g = group_of(group_kind::factor, fuel::coal);
    g.which_gas = gas::ch4;
    // A group counts rows from 1 and the vectors count from 0, so row 2 is element 1.
    g.row = 2;
    cases.push_back({"factor coal ch4 2 (one row)", g, [](workspace_inputs& in, float m) {
                       in.coal.ch4[1] = in.coal.ch4[1] * m;
                     }});
  }
  {
    group g = group_of(group_kind::consumption, fuel::natural_gas);
    g.row = 2;
    cases.push_back({"consumption gas 2", g, [](workspace_inputs& in, float m) {
                       in.natural_gas.share[1] = in.natural_gas.share[1] * m;
                       // The total has to follow the changed share, as in `two_rows`: with 1.21
                       // the column is 7 + 2.42 = 9.42, no longer 9.
                       in.natural_gas.column_total = in.natural_gas.share[0] + in.natural_gas.share[1];
                     }});
  }
  // Pairs each field a midstream group can name here with the record's member, so that one loop
  // makes all four cases. The excluded share is not among them: it has a group kind of its own,
  // added after the loop.
  const std::array<std::pair<midstream_field, float accounting::overall_record::*>, 4> fields{{
      {midstream_field::process_co2, &accounting::overall_record::process_co2},
      {midstream_field::process_ch4, &accounting::overall_record::process_ch4},
      {midstream_field::process_n2o, &accounting::overall_record::process_n2o},
      {midstream_field::national_output, &accounting::overall_record::national_output},
  }};
  for (const auto& f : fields) {
    // Copied and captured by value, because the lambda is kept in the returned vector and outlives
    // both this loop and `fields`.
    const auto member = f.second;
    group g = group_of(group_kind::midstream, fuel::natural_gas);
    g.field = f.first;
    cases.push_back({"midstream gas field " + std::to_string(static_cast<int>(f.first)), g,
                     [member](workspace_inputs& in, float m) {
                       float& v = in.midstream_as_read[1].*member;
                       v = v * m;
                     }});
  }
  cases.push_back({"excluded coal", group_of(group_kind::excluded, fuel::coal), [](workspace_inputs& in, float m) {
                     in.midstream_as_read[2].excluded_share = in.midstream_as_read[2].excluded_share * m;
                   }});
  return cases;
}

TEST(Draw, EachNationalGroupScalesTheValueItNamesAndTheAccountingFollows) {
  const workspace_inputs in = small_workspace();
  const cells_of_year unscaled = expected(in, [](workspace_inputs&) {});
  for (const national_case& c : national_cases()) {
    SCOPED_TRACE(c.name);
    // Multiplying a float by 1 changes no bit, so a difference here comes from the drawing path
    // itself and not from the scaling.
    EXPECT_EQ(bits(drawn(in, c.g, 1.0f)), bits(unscaled));
    for (const float m : {0.83f, 1.21f, 1.9f}) {
      SCOPED_TRACE(m);
      const cells_of_year want = expected(in, [&](workspace_inputs& w) { c.scale(w, m); });
      // If the scaled value did not reach the cells, a draw that ignored its group would pass the
      // next check too.
      ASSERT_NE(bits(want), bits(unscaled)) << "the fixture must let the group move the result";
      EXPECT_EQ(bits(drawn(in, c.g, m)), bits(want));
    }
  }
}

// Both groups name row 1 of the oil consumption, and the same `national_draw` is filled twice. The
// share must come from 3 * 1.3 * 0.7 = 2.73, giving 2.73 / 7.73 = 0.353. A second fill that went
// on from the first one's result would give another share.
TEST(Draw, GroupsOverOneValueApplyInOrderAndEachRefillStartsFromTheInputsAsRead) {
  const workspace_inputs in = small_workspace();
  group first = group_of(group_kind::consumption, fuel::oil);
  first.row = 1;
  group second = first;
  const std::vector<group> groups{first, second};
  const group_plan plan = plan_groups(groups, 1);
  national_draw national;
  const std::array<float, 2> m{1.3f, 0.7f};
  prepare_national(in, groups, plan, m, national);
  prepare_national(in, groups, plan, m, national);
  // Multiplied in the order of the groups, since rounding after each step can make another order
  // differ in the last bit and the comparison is exact.
  const float share1 = (3.0f * 1.3f) * 0.7f;
  EXPECT_EQ(national.oil.share[0], share1 / (share1 + 5.0f));
  EXPECT_EQ(national.oil.share[1], 5.0f / (share1 + 5.0f));
  // A fuel that no group names still has its amounts turned into shares.
  EXPECT_EQ(national.natural_gas.share[0], 7.0f / 9.0f);
}

// Production and onsite groups: each scales its own value of every year and
// nothing else (a group that scaled coal by the natural gas multiplier, or
// onsite CH4 by the N2O one, fails). Nine years, so that a batch of eight
// lanes and one more are used, each year its own amounts.
TEST(Draw, EachProductionFuelAndOnsiteGasScalesOnlyItsOwnValue) {
  workspace_inputs in = small_workspace();
  subproject_inputs& sub = in.subprojects[0];
  // Each year is built from year 0 rather than from the one before. Gas falls while the others
  // rise, but stays positive: 5300 - 8 * 211 = 3612 in the last year. Production and onsite grow
  // together because they are paired by index.
  for (int y = 1; y < 9; ++y) {
    modelio::annual_record p = sub.production[0];
    modelio::annual_record o = sub.onsite[0];
    const auto f = static_cast<float>(y);
    p.value1 = p.value1 + 137.0f * f;
    p.value2 = p.value2 - 211.0f * f;
    p.value3 = p.value3 + 59.0f * f;
    o.value1 = o.value1 + 3.0f * f;
    o.value2 = o.value2 + 0.5f * f;
    o.value3 = o.value3 + 0.03f * f;
    sub.production.push_back(p);
    sub.onsite.push_back(o);
  }
  const std::size_t years = sub.production.size();
  // `value` says which of the three numbers the group scales, and `production` says in which of
  // the two records.
  struct one_value {
    const char* name;
    group g;
    float modelio::annual_record::*value;
    bool production;
  };
  std::vector<one_value> cases;
  for (const auto& [f, value] : {std::pair{fuel::oil, &modelio::annual_record::value1},
                                 std::pair{fuel::natural_gas, &modelio::annual_record::value2},
                                 std::pair{fuel::coal, &modelio::annual_record::value3}})
    cases.push_back({"production", group_of(group_kind::production, f), value, true});
  for (const auto& [which, value] : {std::pair{gas::co2, &modelio::annual_record::value1},
                                     std::pair{gas::ch4, &modelio::annual_record::value2},
                                     std::pair{gas::n2o, &modelio::annual_record::value3}}) {
    // The gas picks the value here; `group_of` wants a fuel as well, and oil is given for all
    // three.
    group g = group_of(group_kind::onsite, fuel::oil);
    g.which_gas = which;
    cases.push_back({"onsite", g, value, false});
  }
  // No group here touches the national inputs, so one unscaled set of tables serves all six cases
  // and the accounting by hand.
  national_draw national;
  const std::vector<float> none;
  prepare_national(in, {}, plan_groups({}, 1), none, national);
  const accounting::national_tables tables = national.tables();
  for (std::size_t c = 0; c < cases.size(); ++c) {
    // The three fuels come first and the three gases after them, each in the order of the record's
    // values: case 4 is 4 % 3 + 1 = value 2, the onsite CH4.
    SCOPED_TRACE(std::string(cases[c].name) + " value " + std::to_string(c % 3 + 1));
    const std::vector<group> groups{cases[c].g};
    const group_plan plan = plan_groups(groups, 1);
    const std::array<float, 1> m{1.37f};
    // Laid out row by row with the years side by side: row `s` of year `y` is at `s * years + y`,
    // so row 2 of year 3 is element 2 * 9 + 3 = 21.
    std::vector<float> cells(cell_rows * years);
    account_subproject(sub, plan.subprojects[0], m, national, cells);
    for (std::size_t y = 0; y < years; ++y) {
      // Copies, so that the scaling stays within this year and this case.
      modelio::annual_record produced = sub.production[y];
      modelio::annual_record emitted = sub.onsite[y];
      modelio::annual_record& scaled = cases[c].production ? produced : emitted;
      scaled.*cases[c].value = scaled.*cases[c].value * 1.37f;
      const accounting::year_emissions e = accounting::account_year(produced, emitted, tables);
      const cells_of_year want = cells_of(e);
      for (std::size_t s = 0; s < cell_rows; ++s)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(cells[s * years + y]), std::bit_cast<std::uint32_t>(want[s]))
            << "year " << y << ", row " << s;
    }
  }
}

// Every year of the fixture workspaces (the example, the edge cases, values
// near the top of their columns) through account_subproject and through
// both copies of account_years, against account_year year by year.
TEST(Draw, EveryYearOfTheFixtureWorkspacesIsAccountYear) {
  for (const char* fixture : {"examples/workspace", "tests/fixtures/small", "tests/fixtures/large"}) {
    SCOPED_TRACE(fixture);
    workspace_inputs in;
    {
      // The copy on disk is needed only while `read_workspace` runs; the inputs stay in memory
      // after this block has removed it.
      testsupport::temp_workspace ws;
      ws.copy_from(testsupport::source_dir() / fixture);
      in = read_workspace();
    }
    national_draw national;
    const std::vector<float> none;
    prepare_national(in, {}, plan_groups({}, in.subprojects.size()), none, national);
    const accounting::national_tables tables = national.tables();
    const accounting::lane_tables lanes = accounting::prepare_lane_tables(tables);
    const group_plan plan = plan_groups({}, in.subprojects.size());
    std::size_t years_seen = 0;
    for (std::size_t k = 0; k < in.subprojects.size(); ++k) {
      const subproject_inputs& sub = in.subprojects[k];
      const std::size_t years = sub.production.size();
      std::vector<float> cells(cell_rows * years);
      account_subproject(sub, plan.subprojects[k], none, national, cells);
      for (std::size_t y = 0; y < years; ++y) {
        const accounting::year_emissions want = accounting::account_year(sub.production[y], sub.onsite[y], tables);
        const cells_of_year want_cells = cells_of(want);
        for (std::size_t s = 0; s < cell_rows; ++s)
          EXPECT_EQ(std::bit_cast<std::uint32_t>(cells[s * years + y]), std::bit_cast<std::uint32_t>(want_cells[s]))
              << "sub-project " << k + 1 << ", year " << y + 1 << ", row " << s;
        // The year in every lane of a batch of its own, all sixteen values.
        accounting::year_batch batch;
        // With the same year in each lane, one `account_year` result serves for all of them, and a
        // lane that differs from its neighbours shows.
        batch.oil.fill(sub.production[y].value1);
        batch.natural_gas.fill(sub.production[y].value2);
        batch.coal.fill(sub.production[y].value3);
        batch.co2.fill(sub.onsite[y].value1);
        batch.ch4.fill(sub.onsite[y].value2);
        batch.n2o.fill(sub.onsite[y].value3);
        // Each copy of the loop is asked for by name, so a machine that runs both checks both; one
        // that cannot run a level skips it.
        for (const modelio::vector_level which : {modelio::vector_level::plain, modelio::vector_level::avx2}) {
          if (!modelio::runs_here(which)) continue;
          const accounting::batch_emissions e = accounting::account_years(batch, lanes, which);
          for (const modelio::stage st : modelio::stages) {
            const accounting::stage_values& v = accounting::values_of(want, st);
            const accounting::stage_lanes& got = accounting::lanes_of(e, st);
            for (std::size_t i = 0; i < accounting::year_lanes; ++i) {
              const float pairs[4][2] = {
                  {got.co2e[i], v.co2e}, {got.co2[i], v.co2}, {got.ch4[i], v.ch4}, {got.n2o[i], v.n2o}};
              // Two NaNs count as equal whatever their bits, since the sign and payload of a NaN
              // can depend on the instructions that made it. All other values must match bit for
              // bit.
              for (const auto& p : pairs)
                EXPECT_TRUE(std::bit_cast<std::uint32_t>(p[0]) == std::bit_cast<std::uint32_t>(p[1]) ||
                            (std::isnan(p[0]) && std::isnan(p[1])))
                    << "sub-project " << k + 1 << ", year " << y + 1 << ", lane " << i << ": " << p[0]
                    << " instead of " << p[1];
            }
          }
        }
        ++years_seen;
      }
    }
    // A workspace read as empty would otherwise pass without a single comparison.
    EXPECT_GT(years_seen, 0u);
  }
}

// The progress count covers the draws and the summaries: it reaches its
// total only when the run is summarized, and the bar's line then says what
// is left to do.
TEST(Progress, TheCountReachesItsTotalWithTheSummaries) {
  workspace_inputs in = small_workspace();
  in.subprojects.push_back(in.subprojects[0]);
  // Sub-project 2 gets a second year while sub-project 1 keeps one, so the count must follow each
  // sub-project's own years. Production and onsite are extended together to stay paired.
  in.subprojects[1].production.push_back(in.subprojects[1].production[0]);
  in.subprojects[1].onsite.push_back(in.subprojects[1].onsite[0]);
  const std::vector<group> groups{group_of(group_kind::excluded, fuel::coal)};
  run_settings settings;
  // 37 draws do not divide evenly among 3 threads (12 each and one over), so a count that assumed
  // equal parts would miss the total.
  settings.draws = 37;
  settings.threads = 3;
  progress_counter counter;
  // The total is 37 * 41 = 1517 units, and the finished run must have counted exactly that many.
  counter.total = work_units(in, settings.draws);
  // Draws and cells of both, and two for each of the four trends to
  // sub-project 2's second year (both years have the same text: all
  // sub-projects have one year, no trend). Each year's summaries are of its
  // seven cell rows.
  EXPECT_EQ(counter.total, 37u * (4 * 1 + 7 * 1 + 4 * 2 + 7 * 2 + 2 * 4));
  (void)run_monte_carlo(in, groups, settings, &counter);
  EXPECT_EQ(counter.done.load(), counter.total);

  // A quarter done in 10 seconds leaves three quarters, 30 seconds at the same pace, and fills 6
  // of the bar's 24 places. With the last argument true, the text for writing the results takes
  // the place of the time left.
  EXPECT_EQ(progress_line(1, 4, 10.0), "ghguncertainty: [######                  ]  25 %  0:30 left");
  EXPECT_EQ(progress_line(4, 4, 10.0, true), "ghguncertainty: [########################] 100 %  writing the results");
}

}  // namespace
