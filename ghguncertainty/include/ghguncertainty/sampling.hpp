#pragma once
// The random side of a draw: a stream of uniform numbers per draw, derived
// from the seed and the draw's index alone (so a draw gives the same numbers
// whichever thread computes it, and in whatever order), and the multiplier
// each distribution makes of one uniform number.

#include <cstdint>
#include <vector>

#include "ghguncertainty/groups.hpp"

namespace ghguncertainty {

inline constexpr std::uint64_t default_seed = 14;

// The least and the greatest uniform number a stream gives: 2^-54 and the
// largest double below 1.
inline constexpr double smallest_uniform = 0x1p-54;
inline constexpr double largest_uniform = 0x1.fffffffffffffp-1;

// SplitMix64 (Steele, Lea and Flood 2014) started from a hash of the seed
// and the draw index.
class draw_stream {
 public:
  draw_stream(std::uint64_t seed, std::uint64_t draw) noexcept;
  // Uniform on the open interval (0, 1) for every state: 53 random bits,
  // centred in their step (rounded to even above 1/2), the largest state
  // kept on the largest double below 1.
  double next_uniform() noexcept;

 private:
  std::uint64_t state_;
};

// The standard normal quantile, Wichura's algorithm AS 241 (about 16
// correct digits): normal_quantile(0.975) -> 1.959963984540054...
double normal_quantile(double p) noexcept;

// The multiplier of the value at uniform number u (inverse transform). Every
// 95 % range distribution puts 2.5 % of its weight below 1 - lower/100 and
// 2.5 % above 1 + upper/100; normal, uniform and triangular are centred on
// 1, lognormal has its median at the geometric middle of the range (or its
// mean at 1, keeping the range's width). A three-point distribution runs
// from its least to its greatest point; PERT is the beta distribution with
// mean (least + 4 mode + greatest) / 6. A zero range gives exactly 1. A
// truncated one is drawn from the part above zero: u is moved into
// (F(0), 1) first.
double multiplier(const distribution& d, double u) noexcept;

// The probability that the distribution, not truncated, gives a multiplier
// below zero: F(0). Normal 60 -> 0.000532 (1.96 / 0.6 standard deviations).
double probability_below_zero(const distribution& d) noexcept;

// Whether the stream can give a multiplier at or below zero: whether the
// multiplier at smallest_uniform is not above 0. Normal 23 -> false (8.3
// standard deviations reach 0.973 of the way down), normal 24 -> true.
bool reaches_zero(const distribution& d) noexcept;

// The multipliers of one draw, one per group in file order, each group
// taking the next uniform number of the draw's stream; single precision, as
// they scale single-precision inputs.
void draw_multipliers(const std::vector<group>& groups, std::uint64_t seed, std::uint64_t draw,
                      std::vector<float>& out);

// How the uniform numbers are spread over the draws: each draw's own, or a
// Latin hypercube: for each group, the N draws cut (0, 1) into N equal
// strata, one draw in each, in a random order; within its stratum a draw
// takes its own stream's number: u = (stratum + v) / N, kept between
// smallest_uniform and largest_uniform. The order of the strata is that of
// a hash of the seed, the group and the draw, so it too does not depend on
// the threads.
enum class sampling_method : std::uint8_t {
  plain,
  latin_hypercube
};

// The Latin hypercube's uniform numbers of every draw and group, draw by
// draw: u[d * groups + g].
std::vector<double> latin_hypercube_uniforms(std::size_t groups, std::uint64_t seed, std::size_t draws,
                                             unsigned threads);

// The multipliers of the groups whose error changes from year to year
// (groups.hpp, year_behaviour), by group: out[g][d * years + p] for year p
// of all sub-projects' `years`, empty for a group of the same multiplier
// every year. Each draw, group and year has its own uniform number, from a
// stream of its own keyed by the seed, the group and the year (so neither
// the threads nor the draws' order, nor the other groups, change it); with
// a Latin hypercube each group's year is a stratified dimension of its
// own, its strata in the order of a hash of the seed, the group, the year
// and the draw. `independent` turns the number into the multiplier as a
// group of one multiplier does; `correlated RHO` takes its normal score e
// and forms z = rho z_(year before) + sqrt(1 - rho^2) e (z = e in the first
// year), whose Phi(z) it turns into the multiplier. The correlations
// between two such groups (which change alike: groups.cpp sees to it) are
// imposed within each year, on the numbers or the scores, by the same
// reordering as between groups of one multiplier (correlation.hpp): for
// groups correlated over the years with one RHO, the scores z of a year are
// then correlated as their e are.
std::vector<std::vector<float>> yearly_multipliers(const std::vector<group>& groups,
                                                   const std::vector<correlation>& correlations, std::uint64_t seed,
                                                   std::size_t draws, std::size_t years, sampling_method sampling,
                                                   unsigned threads);

}  // namespace ghguncertainty
