#pragma once
// Eight years of one sub-project accounted side by side: account_year's
// rules, each lane rounding every operation as account_year does, in the same
// order, so that lane i holds the bits account_year gives for year i. The nine
// sums of a year are chains of dependent additions; eight years in lanes make
// them eight independent chains each, which a processor runs at its
// throughput instead of waiting on each addition.
//
// It is built three times from one source: plain, for AVX2 with FMA, and
// for AVX-512, whose vectors hold the sixteen years of a pair of batches
// (the pairs alone; a single batch takes the AVX2 copy there).
//
// The division by 1000 of oil's and coal's terms. The AVX2 and AVX-512
// copies form it by one fused multiply-add per term,
//   u = fma(x, c, x), c = 0x1.89374cp-6 (1 + c is 1.024 to within 2^-32.2),
// which is x / 1000 x 2^10 correctly rounded for both zeros, the infinities
// and every x of magnitude from 2^-100 up to 2^127. Why: a float's quotient
// by 1000 is a whole number of 1/125ths of its last place, so it never
// comes nearer than 1/250 of that place, at least 2^-31.97 of itself, to a
// point halfway between two floats, and x (1 + c) misses 1.024 x by at most
// 2^-32.2 of it. (A test runs all 2^32 floats.) This is the one statement
// of that proof; the code that relies on it points here.
//
// The rows' sums are formed of the scaled terms and each scaled back once,
// by a product with 2^-10, which gives the bits of the quotients' own sum:
// scaling by a power of two commutes with rounding in the normal range, and
// an addition whose result lies below it is exact. The plain copy has no
// FMA and divides. A batch whose terms might come below that range (known
// from the least nonzero magnitudes of its inputs, before the rows), or
// whose scaled sums come out infinite or NaN (so also one with a term
// beyond it), takes the true division for that fuel instead. No result of
// either way differs from the separately rounded operations.

#include <array>
#include <cstddef>
#include <span>

#include "accounting/accounting.hpp"
#include "modelio/workspace_files.hpp"

namespace accounting {

inline constexpr std::size_t year_lanes = 8;
using lane_values = std::array<float, year_lanes>;

// Lane i holds year i of the batch; lanes past the batch's last year hold
// anything (their results are not used).
struct year_batch {
  lane_values oil{}, natural_gas{}, coal{};  // production
  lane_values co2{}, ch4{}, n2o{};           // onsite
};

struct stage_lanes {
  lane_values co2e, co2, ch4, n2o;
};

struct batch_emissions {
  stage_lanes upst, mdst, dnst, totl;
};

// The lanes of a stage: e.totl for modelio::stage::total, ...
const stage_lanes& lanes_of(const batch_emissions& e, modelio::stage s) noexcept;

// What the lanes need of a fuel's table, found once for the many batches
// that use it: the least nonzero magnitudes that bound its terms from below.
struct lane_fuel {
  std::span<const float> share, co2, ch4, n2o;
  float kept = 1.0f;  // 1 - excluded_share, rounded as account_year rounds it
  // Over the rows: least nonzero |share|, that times |kept|, and that times
  // the least nonzero |factor| of the three gases, in double; infinity when
  // there is none (every term of the table is then zero or not finite).
  double least_share = 0.0;
  double least_kept_share = 0.0;
  double least_term_scale = 0.0;
};

struct lane_tables {
  lane_fuel oil, natural_gas, coal;
  const overall_parameters* midstream = nullptr;
};

// The tables as the lanes read them: they refer to `tables`, which must live
// as long as the result is used and not change.
lane_tables prepare_lane_tables(const national_tables& tables) noexcept;

// The emissions of the batch's eight years, with the AVX2 copy where the
// processor has it (and FMA).
batch_emissions account_years(const year_batch& batch, const lane_tables& tables) noexcept;
// With the given copy (the plain one where `which` cannot run here).
batch_emissions account_years(const year_batch& batch, const lane_tables& tables, modelio::vector_level which) noexcept;
// Two batches, sixteen years, at once: each the emissions account_years
// gives it alone. The tables' rows are read once for both, which is what
// the loop over them waits on. With the AVX-512 copy where the processor
// has it, else the AVX2 one.
std::array<batch_emissions, 2> account_years(const year_batch& first, const year_batch& second,
                                             const lane_tables& tables) noexcept;
std::array<batch_emissions, 2> account_years(const year_batch& first, const year_batch& second,
                                             const lane_tables& tables, modelio::vector_level which) noexcept;

// The fused division by 1000 of the AVX2 or the AVX-512 copy, for its
// test: out[i] is in[i]'s scaled term times 2^-10, for i < n. Only where
// modelio::runs_here(which); out is left as it was elsewhere.
void thousandth_fused(std::span<const float> in, std::span<float> out, modelio::vector_level which) noexcept;
// The inputs for which the fused division is x / 1000 to the bit: zeros,
// infinities and magnitudes from 2^-100 up to 2^127. (Below about 2^-116
// the quotient is subnormal and loses bits the scaled term has; from about
// 2^127.97 the scaled term overflows.) NaN gives NaN.
bool thousandth_fused_is_exact(float x) noexcept;

}  // namespace accounting
