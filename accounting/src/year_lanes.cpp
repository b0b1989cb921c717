#include "accounting/year_lanes.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define GHGTALLY_LANES_AVX2 1
#else
#define GHGTALLY_LANES_AVX2 0
#endif

// The plain copy's eight lanes never cross a function boundary (every helper
// is inlined into account_batches), so the AVX calling convention the
// compilers warn of is never used. (GCC's note is silenced for the file in
// CMakeLists.txt: it comes at the end of the file, past any pragma.)
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wpsabi"
#endif

namespace accounting {
namespace {

constexpr double none = std::numeric_limits<double>::infinity();

// A value's magnitude key: |x| - 1 as an unsigned number orders the nonzero
// magnitudes as they are, +infinity above them, NaN above that, and zero
// above all. The least key of some values gives their least nonzero
// magnitude, NaN skipped, with loops that run in vectors.
std::uint32_t magnitude_key(float x) noexcept { return (std::bit_cast<std::uint32_t>(x) & 0x7fffffffu) - 1u; }

// The magnitude of the least key, infinity when it is +infinity's or above.
double least_of_keys(std::uint32_t least) noexcept {
  constexpr std::uint32_t infinity_key = 0x7f800000u - 1u;
  if (least >= infinity_key) return none;
  return static_cast<double>(std::bit_cast<float>(least + 1u));
}

// The least key of `values`. The baseline instruction set has no unsigned
// minimum of 32-bit lanes, so the loop runs a value at a time there; with
// AVX2 eight at a time (the tables are scanned for every draw of
// ghguncertainty, many times over).
[[gnu::always_inline]] inline std::uint32_t least_key_body(const float* values, std::size_t n) noexcept {
  std::uint32_t least = ~std::uint32_t{0};
  for (std::size_t i = 0; i < n; ++i) least = std::min(least, magnitude_key(values[i]));
  return least;
}
#if GHGTALLY_LANES_AVX2
__attribute__((target("avx2"))) std::uint32_t least_key_avx2(const float* values, std::size_t n) noexcept {
  return least_key_body(values, n);
}
#endif

// The least nonzero magnitude of `values` (NaN skipped), infinity when there is none.
double least_nonzero(std::span<const float> values) noexcept {
#if GHGTALLY_LANES_AVX2
  if (modelio::runs_here(modelio::vector_level::avx2))
    return least_of_keys(least_key_avx2(values.data(), values.size()));
#endif
  return least_of_keys(least_key_body(values.data(), values.size()));
}

lane_fuel lane_fuel_of(const factor_table& t, const overall_record& mid) noexcept {
  lane_fuel f;
  f.share = t.share;
  f.co2 = t.co2;
  f.ch4 = t.ch4;
  f.n2o = t.n2o;
  f.kept = 1.0f - mid.excluded_share;
  const double least_factor = std::min({least_nonzero(t.co2), least_nonzero(t.ch4), least_nonzero(t.n2o)});
  const double kept = std::fabs(static_cast<double>(f.kept));
  f.least_share = least_nonzero(t.share);
  f.least_kept_share = kept > 0.0 ? f.least_share * kept : none;
  f.least_term_scale = f.least_kept_share * least_factor;
  return f;
}

// Whether every term of a batch, ((lead x share) x kept) x factor, is zero,
// not finite, or at least 2^-100 in magnitude with each product before it a
// normal number: from the least nonzero |lead| of the batch (infinity when
// there is none) and the table's bounds, with room for the three roundings
// (each at most 2^-24 of the value). Quotients by 1000 of such terms are
// normal numbers, which the fused division's scaled terms give to the bit
// (below the bound it is often wrong). Their sums scale too: a product by
// 2^10 commutes with rounding in the normal range, and an addition whose
// result is below it is exact. The answer only grows with `least`, so for
// batches side by side the least lead of all answers for each.
//
// The bound has a wide margin: the fused division is wrong only where the
// quotient falls below the normal range, |x| < 1000 x 2^-126 (0x1.f4p-117;
// every float in [2^-126, 2^-100) run), so any bound from 2^-116 up to
// 2^-100, with the room for the roundings or without it, gives the same
// results. A change of the bound within that span is no fault, and no test
// can tell it.
bool scaled_terms_fit(const lane_fuel& t, double least) noexcept {
  if (std::isinf(least)) return true;  // every lead zero, infinite or NaN
  constexpr double room = 1.0 - 0x1p-20;
  constexpr double least_normal = 0x1p-126;
  constexpr double least_term = 0x1p-100;
  return least * t.least_share >= least_normal && least * t.least_kept_share * room >= least_normal &&
         least * t.least_term_scale * room >= least_term;
}

namespace plain {
#define LANES_TARGET
#define LANES_FUSED 0
#define LANES_WIDTH 8
#include "year_lanes_body.inc"
#undef LANES_WIDTH
#undef LANES_FUSED
#undef LANES_TARGET
}  // namespace plain

#if GHGTALLY_LANES_AVX2
namespace avx2 {
#define LANES_TARGET __attribute__((target("avx2,fma")))
#define LANES_FUSED 1
#define LANES_WIDTH 8
#include "year_lanes_body.inc"

#undef LANES_WIDTH
#undef LANES_FUSED
#undef LANES_TARGET
}  // namespace avx2

// Two batches in the lanes of one vector, and registers enough for oil's and
// natural gas's sums in one loop.
namespace avx512 {
#define LANES_TARGET __attribute__((target("avx512f,avx2,fma")))
#define LANES_FUSED 1
#define LANES_WIDTH 16
#include "year_lanes_body.inc"
#undef LANES_WIDTH
#undef LANES_FUSED
#undef LANES_TARGET
}  // namespace avx512
#endif

}  // namespace

const stage_lanes& lanes_of(const batch_emissions& e, modelio::stage s) noexcept {
  switch (s) {
    case modelio::stage::total: return e.totl;
    case modelio::stage::upstream: return e.upst;
    case modelio::stage::midstream: return e.mdst;
    case modelio::stage::downstream: break;
  }
  return e.dnst;
}

lane_tables prepare_lane_tables(const national_tables& tables) noexcept {
  return {lane_fuel_of(tables.oil, tables.midstream[0]), lane_fuel_of(tables.natural_gas, tables.midstream[1]),
          lane_fuel_of(tables.coal, tables.midstream[2]), &tables.midstream};
}

namespace {

template <std::size_t N>
std::array<batch_emissions, N> account_batches(const std::array<const year_batch*, N>& batches,
                                               const lane_tables& tables, modelio::vector_level which) noexcept {
#if GHGTALLY_LANES_AVX2
  if constexpr (N == 2)
    if (which == modelio::vector_level::avx512 && modelio::runs_here(modelio::vector_level::avx512)) return avx512::account_batches<N>(batches, tables);
  if (which != modelio::vector_level::plain && modelio::runs_here(modelio::vector_level::avx2)) return avx2::account_batches<N>(batches, tables);
#else
  (void)which;
#endif
  // Without AVX the lanes of two batches are more than the registers hold:
  // one batch after the other.
  std::array<batch_emissions, N> e;
  for (std::size_t n = 0; n < N; ++n) e[n] = plain::account_batches<1>({batches[n]}, tables)[0];
  return e;
}

}  // namespace

batch_emissions account_years(const year_batch& batch, const lane_tables& tables, modelio::vector_level which) noexcept {
  return account_batches<1>({&batch}, tables, which)[0];
}

batch_emissions account_years(const year_batch& batch, const lane_tables& tables) noexcept {
  return account_years(batch, tables, modelio::vector_level::avx2);
}

std::array<batch_emissions, 2> account_years(const year_batch& first, const year_batch& second,
                                             const lane_tables& tables, modelio::vector_level which) noexcept {
  return account_batches<2>({&first, &second}, tables, which);
}

std::array<batch_emissions, 2> account_years(const year_batch& first, const year_batch& second,
                                             const lane_tables& tables) noexcept {
  return account_years(first, second, tables, modelio::vector_level::avx512);
}

void thousandth_fused(std::span<const float> in, std::span<float> out, modelio::vector_level which) noexcept {
#if GHGTALLY_LANES_AVX2
  if (which == modelio::vector_level::avx512 && modelio::runs_here(modelio::vector_level::avx512))
    avx512::thousandths(in, out);
  else if (which == modelio::vector_level::avx2 && modelio::runs_here(modelio::vector_level::avx2))
    avx2::thousandths(in, out);
#else
  (void)in;
  (void)out;
  (void)which;
#endif
}

bool thousandth_fused_is_exact(float x) noexcept {
  const float a = std::fabs(x);
  return std::fpclassify(x) == FP_ZERO || std::isinf(x) || (a >= 0x1p-100f && a < 0x1p127f);  // NaN: false
}

}  // namespace accounting
