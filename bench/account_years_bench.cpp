// accounting::account_years alone, on tables of the largest size the control
// files allow (99 rows a fuel) and years of a workspace's size: one batch of
// eight years at a time, two batches at a time, and each copy (plain, AVX2).
// Time per year, and the year rate as "items".

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>

#include "accounting/accounting.hpp"
#include "accounting/year_lanes.hpp"

namespace {

struct kernel_input {
  accounting::factor_table fuels[3];
  accounting::overall_parameters mid{};
  std::array<accounting::year_batch, 2> batches;

  kernel_input() {
    std::mt19937 random(1);
    std::uniform_real_distribution<float> about_one(0.5f, 2.0f);
    for (accounting::factor_table& t : fuels) {
      t.name.resize(99);
      for (std::size_t j = 0; j < 99; ++j) {
        t.share.push_back(about_one(random) / 99.0f);
        t.co2.push_back(about_one(random) * 70.0f);
        t.ch4.push_back(about_one(random) * 0.003f);
        t.n2o.push_back(about_one(random) * 0.0006f);
      }
    }
    for (accounting::overall_record& m : mid) m = {about_one(random), about_one(random), about_one(random), 1.0f, 0.05f};
    for (accounting::year_batch& b : batches) {
      for (std::size_t i = 0; i < accounting::year_lanes; ++i) {
        b.oil[i] = about_one(random) * 5e7f;
        b.natural_gas[i] = about_one(random) * 9e8f;
        b.coal[i] = about_one(random) * 2e7f;
        b.co2[i] = about_one(random) * 2e7f;
        b.ch4[i] = about_one(random) * 9e4f;
        b.n2o[i] = about_one(random) * 900.0f;
      }
    }
  }
};

// The tables as the lanes read them; they refer to the input, made first.
struct kernel_case {
  kernel_input k;
  accounting::national_tables tables{k.fuels[0], k.fuels[1], k.fuels[2], k.mid};
  accounting::lane_tables lanes = accounting::prepare_lane_tables(tables);
};

bool runs_here(benchmark::State& state, modelio::vector_level which) {
  if (modelio::runs_here(which)) return true;
  state.SkipWithError("this copy cannot run here");
  return false;
}

void one_batch(benchmark::State& state, modelio::vector_level which) {
  if (!runs_here(state, which)) return;
  const kernel_case c;
  for (auto _ : state) {
    for (const accounting::year_batch& b : c.k.batches) {
      const accounting::batch_emissions e = accounting::account_years(b, c.lanes, which);
      benchmark::DoNotOptimize(e);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(2 * accounting::year_lanes));
}

void two_batches(benchmark::State& state, modelio::vector_level which) {
  if (!runs_here(state, which)) return;
  const kernel_case c;
  for (auto _ : state) {
    const auto e = accounting::account_years(c.k.batches[0], c.k.batches[1], c.lanes, which);
    benchmark::DoNotOptimize(e);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(2 * accounting::year_lanes));
}

BENCHMARK_CAPTURE(one_batch, avx2, modelio::vector_level::avx2);
BENCHMARK_CAPTURE(two_batches, avx2, modelio::vector_level::avx2);
BENCHMARK_CAPTURE(two_batches, avx512, modelio::vector_level::avx512);
BENCHMARK_CAPTURE(one_batch, plain, modelio::vector_level::plain);
BENCHMARK_CAPTURE(two_batches, plain, modelio::vector_level::plain);

}  // namespace

BENCHMARK_MAIN();
