// Random streams and the four distributions.

#include "ghguncertainty/sampling.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "ghguncertainty/correlation.hpp"
#include "ghguncertainty/parallel.hpp"

namespace ghguncertainty {
namespace {

// Turns a seed, a draw number and group data into random multipliers around 1. A stream hashed
// from seed and draw gives uniform numbers in (0, 1), and multiplier carries such a number through
// the inverse distribution function of a group's spread, after moving it past the part below zero
// when the spread is truncated. The uniforms are used as drawn or first stratified, so that a
// group's draws cover (0, 1) evenly. The yearly path adds correlation between groups within a
// year, then correlation over the years, before the same mapping. Random numbers are keyed by seed
// and indices, so threads share no generator state.
constexpr std::uint64_t golden_gamma = 0x9e3779b97f4a7c15ULL;

// Reversible modulo 2^64, since the xor-shifts and the multiplications by odd constants can both
// be undone: distinct inputs stay distinct. Zero maps to zero, so an index of 0 needs an offset
// before mixing to contribute anything.
constexpr std::uint64_t mix64(std::uint64_t z) noexcept {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// The upper 2.5 % point of the standard normal.
constexpr double z975 = 1.959963984540054;

// Horner's scheme from the highest power down; c[0] is the constant term and c[7] the factor of
// x^7.
double polynomial(const double (&c)[8], double x) noexcept {
  double s = c[7];
  for (int i = 6; i >= 0; --i) s = s * x + c[i];
  return s;
}

}  // namespace

// For one seed, different draws start from different states, because every step applied to the
// draw number is reversible. A draw can therefore be formed alone, in any order and on any thread.
draw_stream::draw_stream(std::uint64_t seed, std::uint64_t draw) noexcept
    : state_(mix64(mix64(seed) ^ mix64(draw * golden_gamma + 0x632be59bd9b4e019ULL))) {}

double draw_stream::next_uniform() noexcept {
  state_ += golden_gamma;
  // Dropping 11 bits leaves 53, the precision of a double. The added half keeps the result above
  // 0: bits = 0 gives 2^-54, so a logarithm of it stays finite.
  const std::uint64_t bits = mix64(state_) >> 11;
  // bits + 0.5 is exact below 2^52 only; above, it rounds to even, and for
  // the largest value (2^53 - 1) up to 2^53, which would give 1. That one
  // state is kept below 1, on the largest double under it; every other
  // state gives the value it always gave.
  return std::min((static_cast<double>(bits) + 0.5) * 0x1p-53, largest_uniform);
}

// The standard normal value with probability p below it, from three rational approximations: one
// for the middle and two for the tails. p must lie strictly between 0 and 1; at 0 the logarithm is
// infinite and the quotient of polynomials becomes NaN.
double normal_quantile(double p) noexcept {
  static constexpr double a[8] = {3.3871328727963666080e0, 1.3314166789178437745e+2, 1.9715909503065514427e+3,
                                  1.3731693765509461125e+4, 4.5921953931549871457e+4, 6.7265770927008700853e+4,
                                  3.3430575583588128105e+4, 2.5090809287301226727e+3};
  static constexpr double b[8] = {1.0, 4.2313330701600911252e+1, 6.8718700749205790830e+2,
                                  5.3941960214247511077e+3, 2.1213794301586595867e+4, 3.9307895800092710610e+4,
                                  2.8729085735721942674e+4, 5.2264952788528545610e+3};
  static constexpr double c[8] = {1.42343711074968357734e0, 4.63033784615654529590e0, 5.76949722146069140550e0,
                                  3.64784832476320460504e0, 1.27045825245236838258e0, 2.41780725177450611770e-1,
                                  2.27238449892691845833e-2, 7.74545014278341407640e-4};
  static constexpr double d[8] = {1.0, 2.05319162663775882187e0, 1.67638483018380384940e0,
                                  6.89767334985100004550e-1, 1.48103976427480074590e-1, 1.51986665636164571966e-2,
                                  5.47593808499534494600e-4, 1.05075007164441684324e-9};
  static constexpr double e[8] = {6.65790464350110377720e0, 5.46378491116411436990e0, 1.78482653991729133580e0,
                                  2.96560571828504891230e-1, 2.65321895265761230930e-2, 1.24266094738807843860e-3,
                                  2.71155556874348757815e-5, 2.01033439929228813265e-7};
  static constexpr double f[8] = {1.0, 5.99832206555887937690e-1, 1.36929880922735805310e-1,
                                  1.48753612908506148525e-2, 7.86869131145613259100e-4, 1.84631831751005468180e-5,
                                  1.42151175831644588870e-7, 2.04426310338993978564e-15};
  const double q = p - 0.5;
  if (std::fabs(q) <= 0.425) {
    // 0.180625 is 0.425^2, so r runs from 0 at the edges of the middle part (p = 0.075 and 0.925)
    // to 0.180625 at p = 0.5, where q = 0 makes the result exactly 0.
    const double r = 0.180625 - q * q;
    return q * polynomial(a, r) / polynomial(b, r);
  }
  // Works on the smaller tail and restores the sign at the end. For p = 0.975 the tail is 0.025, r
  // = sqrt(3.689) = 1.921, and the first tail formula gives about 1.96. The second takes over for
  // tails below exp(-25), about 1.4e-11.
  double r = q < 0.0 ? p : 1.0 - p;
  r = std::sqrt(-std::log(r));
  double value = 0.0;
  if (r <= 5.0) {
    r -= 1.6;
    value = polynomial(c, r) / polynomial(d, r);
  } else {
    r -= 5.0;
    value = polynomial(e, r) / polynomial(f, r);
  }
  return q < 0.0 ? -value : value;
}

namespace {

// The standard normal distribution function.
double normal_cdf(double x) noexcept { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// The three points of a three-point distribution as multipliers, and the
// PERT's beta exponents: 1 + 4 (mode - min) / (max - min) and the mirror.
struct three_points {
  double least, mode, greatest;
};
// The percentages are signed changes from 1: -20, 0 and 60 become 0.8, 1.0 and 1.6.
three_points points_of(const distribution& d) noexcept {
  return {1.0 + d.minimum_percent / 100.0, 1.0 + d.most_likely_percent / 100.0, 1.0 + d.maximum_percent / 100.0};
}

struct beta_shape {
  double a, b;
};
// Needs a width above zero, which both callers establish first. The points 0.8, 1.0 and 1.6 give a
// = 1 + 4 * 0.2 / 0.8 = 2 and b = 4; the two always sum to 6, up to rounding.
beta_shape pert_shape(const three_points& p) noexcept {
  const double width = p.greatest - p.least;
  return {1.0 + 4.0 * (p.mode - p.least) / width, 1.0 + 4.0 * (p.greatest - p.mode) / width};
}

// The continued fraction of the incomplete beta function (modified Lentz),
// converging fast for x below (a + 1) / (a + b + 2).
double beta_fraction(double a, double b, double x) noexcept {
  constexpr double tiny = 1e-300;
  double c = 1.0;
  // The fraction's first coefficient is folded in here, so the loop starts at m = 1. The
  // replacements by tiny, here and below, keep a vanishing denominator from dividing by zero.
  double d = 1.0 - (a + b) * x / (a + 1.0);
  if (std::fabs(d) < tiny) d = tiny;
  d = 1.0 / d;
  double h = d;
  for (int m = 1; m <= 300; ++m) {
    const double m2 = 2.0 * m;
    double term = m * (b - m) * x / ((a + m2 - 1.0) * (a + m2));
    // Each m contributes two coefficients, the even one set above and the odd one set at the end
    // of the first half. Convergence is tested only after the second, so a pair is never left half
    // applied.
    for (int half = 0; half < 2; ++half) {
      d = 1.0 + term * d;
      if (std::fabs(d) < tiny) d = tiny;
      c = 1.0 + term / c;
      if (std::fabs(c) < tiny) c = tiny;
      d = 1.0 / d;
      const double step = d * c;
      h *= step;
      if (half == 1 && std::fabs(step - 1.0) < 1e-16) return h;
      term = -(a + m) * (a + b + m) * x / ((a + m2) * (a + m2 + 1.0));
    }
  }
  return h;
}

// The regularized incomplete beta function I_x(a, b) for a, b >= 1.
// std::tgamma, unlike std::lgamma, leaves no global state behind, so this
// may run on any thread.
double incomplete_beta(double a, double b, double x) noexcept {
  // Written as negations so that a NaN also returns here instead of reaching the logarithms.
  if (!(x > 0.0)) return 0.0;
  if (!(x < 1.0)) return 1.0;
  const double log_front = a * std::log(x) + b * std::log1p(-x) +
                           std::log(std::tgamma(a + b) / (std::tgamma(a) * std::tgamma(b)));
  const double front = std::exp(log_front);
  // Past the fast-converging region the identity I_x(a, b) = 1 - I_(1-x)(b, a) is used. For a = 2
  // and b = 4 the change comes at x = 3 / 8.
  if (x < (a + 1.0) / (a + b + 2.0)) return front * beta_fraction(a, b, x) / a;
  return 1.0 - front * beta_fraction(b, a, 1.0 - x) / b;
}

// The derivative of incomplete_beta in x, which beta_quantile divides by in Newton's step.
double beta_density(double a, double b, double x) noexcept {
  return std::exp((a - 1.0) * std::log(x) + (b - 1.0) * std::log1p(-x) +
                  std::log(std::tgamma(a + b) / (std::tgamma(a) * std::tgamma(b))));
}

// The x with I_x(a, b) = u: Newton's steps kept inside a bracket that
// halves whenever a step would leave it.
double beta_quantile(double a, double b, double u) noexcept {
  double low = 0.0;
  double high = 1.0;
  // Starts at the mean. For a = 2, b = 4 and u = 0.5 that is 1/3, where f = 0.0391 and the density
  // is 1.975: high becomes 1/3 and the next x is 0.3135.
  double x = a / (a + b);
  for (int i = 0; i < 200; ++i) {
    const double f = incomplete_beta(a, b, x) - u;
    if (f < 0.0) {
      low = x;
    } else if (f > 0.0) {
      high = x;
    } else {
      return x;
    }
    const double density = beta_density(a, b, x);
    double next = density > 0.0 ? x - f / density : 0.5 * (low + high);
    // The negated test also catches a NaN step. Since x stays strictly inside the bracket, the
    // logarithms in beta_density stay finite.
    if (!(next > low && next < high)) next = 0.5 * (low + high);
    if (std::fabs(next - x) <= 1e-15 * std::max(x, 1e-300) || high - low < 1e-300) return next;
    x = next;
  }
  return x;
}

// The multiplier at u of the distribution before any truncation.
double plain_multiplier(const distribution& dist, double u) noexcept {
  const double lower = dist.lower_percent / 100.0;
  const double upper = dist.upper_percent / 100.0;
  // Three given points take precedence over the percentage range. Any kind other than PERT is then
  // treated as triangular.
  if (dist.three_point) {
    const three_points p = points_of(dist);
    const double width = p.greatest - p.least;
    // Equal points leave a constant and would make the divisions by width below fail.
    if (!(width > 0.0)) return p.mode;
    if (dist.kind == distribution_kind::pert) {
      const beta_shape shape = pert_shape(p);
      return p.least + width * beta_quantile(shape.a, shape.b, u);
    }
    const double rise = p.mode - p.least;
    const double fall = p.greatest - p.mode;
    // The mode sits at u = rise / width. With 0.8, 1.0 and 1.6 that is 0.25, where the second
    // branch gives 1.6 - sqrt(0.75 * 0.8 * 0.6) = 1.0; u = 0.0625 gives 0.8 + sqrt(0.01) = 0.9.
    return u * width < rise ? p.least + std::sqrt(u * width * rise) : p.greatest - std::sqrt((1.0 - u) * width * fall);
  }
  switch (dist.kind) {
    case distribution_kind::normal:
      return 1.0 + upper / z975 * normal_quantile(u);
    case distribution_kind::lognormal: {
      const double low = std::log1p(-lower);
      const double high = std::log1p(upper);
      const double sigma = (high - low) / (2.0 * z975);
      // With mean_at_value the mean, exp(mu + sigma^2 / 2), is 1; otherwise the 2.5 % and 97.5 %
      // points fall on the given range. For 50 % down and 100 % up, sigma is 0.354 and the median
      // is 0.939 in the first case and 1 in the second.
      const double mu = dist.mean_at_value ? -sigma * sigma / 2.0 : (low + high) / 2.0;
      return std::exp(mu + sigma * normal_quantile(u));
    }
    case distribution_kind::uniform: {
      // The middle 95 % of [1 - w, 1 + w] is the range.
      const double w = upper / 0.95;
      return 1.0 + w * (2.0 * u - 1.0);
    }
    case distribution_kind::triangular:
    case distribution_kind::pert: {
      // Peak at 1, feet at 1 -/+ w; 2.5 % lies beyond each end of the range
      // when (w - upper)^2 / (2 w^2) = 0.025.
      const double w = upper / (1.0 - std::sqrt(0.05));
      return u < 0.5 ? 1.0 - w + w * std::sqrt(2.0 * u) : 1.0 + w - w * std::sqrt(2.0 * (1.0 - u));
    }
  }
  return 1.0;
}

}  // namespace

// The distribution function at zero, by the same shapes and widths as plain_multiplier. The two
// must change together, since multiplier uses this value to place its truncated draws.
double probability_below_zero(const distribution& dist) noexcept {
  if (dist.three_point) {
    const three_points p = points_of(dist);
    if (!(p.greatest > 0.0)) return 1.0;
    if (!(p.least < 0.0)) return 0.0;
    const double width = p.greatest - p.least;
    if (dist.kind == distribution_kind::pert) {
      const beta_shape shape = pert_shape(p);
      return incomplete_beta(shape.a, shape.b, -p.least / width);
    }
    // The squared distance from a foot to zero over width times that side's length. Points -0.5, 1
    // and 1.5 give 0.25 / (2 * 1.5) = 0.083. With the mode below zero, the area above zero is
    // taken from 1 instead.
    if (!(p.mode < 0.0)) return p.least * p.least / (width * (p.mode - p.least));
    return 1.0 - p.greatest * p.greatest / (width * (p.greatest - p.mode));
  }
  const double upper = dist.upper_percent / 100.0;
  switch (dist.kind) {
    case distribution_kind::normal:
      // Zero lies 1 / sigma = z975 / upper deviations below the mean of 1, so a range of 100 %
      // gives 0.025. A zero range is a constant 1 and must not be divided by.
      return upper > 0.0 ? normal_cdf(-z975 / upper) : 0.0;
    case distribution_kind::lognormal:
      return 0.0;
    case distribution_kind::uniform: {
      const double w = upper / 0.95;
      return w > 1.0 ? (w - 1.0) / (2.0 * w) : 0.0;
    }
    case distribution_kind::triangular:
    case distribution_kind::pert: {
      const double w = upper / (1.0 - std::sqrt(0.05));
      return w > 1.0 ? (w - 1.0) * (w - 1.0) / (2.0 * w * w) : 0.0;
    }
  }
  return 0.0;
}

// Relies on plain_multiplier not falling as u grows: if the value at the smallest uniform is above
// zero, so are the others. Truncation is ignored here.
bool reaches_zero(const distribution& dist) noexcept {
  return !(plain_multiplier(dist, smallest_uniform) > 0.0);
}

double multiplier(const distribution& dist, double u) noexcept {
  if (!dist.truncated_at_zero) return plain_multiplier(dist, u);
  // The part of the distribution above zero, drawn by the inverse of its own
  // distribution function: u moved into (F(0), 1).
  const double below = probability_below_zero(dist);
  if (!(below > 0.0)) return plain_multiplier(dist, u);
  // With below = 0.25, u = 0.5 becomes 0.625. The maximum removes a slightly negative result of
  // rounding near zero.
  return std::max(plain_multiplier(dist, below + u * (1.0 - below)), 0.0);
}

// Returns one row per draw, with group g of draw d at d * groups + g. The first pass fills in the
// same numbers draw_multipliers would use; the second keeps each as the position inside a stratum.
std::vector<double> latin_hypercube_uniforms(std::size_t groups, std::uint64_t seed, std::size_t draws,
                                             unsigned threads) {
  std::vector<double> u(groups * draws);
  for_each_piece(threads, draws, 1024, [&](unsigned, std::size_t begin, std::size_t end) {
    for (std::size_t d = begin; d < end; ++d) {
      draw_stream stream(seed, d);
      for (std::size_t g = 0; g < groups; ++g) u[d * groups + g] = stream.next_uniform();
    }
  });
  const double n = static_cast<double>(draws);
  for_each_piece(threads, groups, 1, [&](unsigned, std::size_t begin, std::size_t end) {
    std::vector<std::uint64_t> key(draws);
    std::vector<std::size_t> order(draws);
    for (std::size_t g = begin; g < end; ++g) {
      // Depends on seed and group only, so every group gets its own shuffle, whichever thread
      // forms it.
      const std::uint64_t group_key = mix64(mix64(seed ^ 0x5851f42d4c957f2dULL) ^ mix64((g + 1) * golden_gamma));
      for (std::size_t d = 0; d < draws; ++d) key[d] = mix64(group_key ^ mix64(d * golden_gamma + 0x2545f4914f6cdd1dULL));
      std::iota(order.begin(), order.end(), std::size_t{0});
      std::sort(order.begin(), order.end(),
                [&](std::size_t a, std::size_t b) { return key[a] < key[b] || (key[a] == key[b] && a < b); });
      // order[s] is the draw in stratum s.
      for (std::size_t s = 0; s < draws; ++s) {
        double& v = u[order[s] * groups + g];
        // Stratum s covers s / n to (s + 1) / n: with 4 draws, s = 2 and v = 0.5 give 0.625. The
        // clamp guards against rounding up to 1 in the last stratum.
        v = std::clamp((static_cast<double>(s) + v) / n, smallest_uniform, largest_uniform);
      }
    }
  });
  return u;
}

namespace {

// The key of one group's year: its streams and its strata's order.
std::uint64_t year_key(std::uint64_t seed, std::size_t group, std::size_t year) noexcept {
  // Group and year use different multipliers, so swapping their numbers gives another key. The + 1
  // keeps index 0 from mixing to 0 and dropping out.
  return mix64(mix64(seed ^ 0x3c6ef372fe94f82bULL) ^ mix64((group + 1) * golden_gamma) ^
               mix64((year + 1) * 0xa54ff53a5f1d36f1ULL));
}

// The uniform number of draw d for a group's year: the first of a stream of
// its own.
double year_uniform(std::uint64_t key, std::size_t draw) noexcept {
  draw_stream stream(key, draw);
  return stream.next_uniform();
}

// A year's uniform numbers over every draw, stratified: draw d in the
// stratum of its key's rank, at its own number within it.
void stratify(std::uint64_t key, std::vector<double>& u, std::vector<std::uint64_t>& order_key,
              std::vector<std::size_t>& order) {
  // The numbers in u must already be drawn, as they become positions within strata. order_key and
  // order are work space that the caller reuses from year to year.
  const std::size_t draws = u.size();
  const std::uint64_t strata_key = mix64(key ^ 0x5851f42d4c957f2dULL);
  order_key.resize(draws);
  order.resize(draws);
  for (std::size_t d = 0; d < draws; ++d)
    order_key[d] = mix64(strata_key ^ mix64(d * golden_gamma + 0x2545f4914f6cdd1dULL));
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return order_key[a] < order_key[b] || (order_key[a] == order_key[b] && a < b);
  });
  const double n = static_cast<double>(draws);
  for (std::size_t s = 0; s < draws; ++s) {
    double& v = u[order[s]];
    v = std::clamp((static_cast<double>(s) + v) / n, smallest_uniform, largest_uniform);
  }
}

}  // namespace

// Works in three stages: numbers per group and year, correlations between groups, then
// multipliers. The result holds draws * years values for a yearly group, at d * years + p, and an
// empty vector for any other.
std::vector<std::vector<float>> yearly_multipliers(const std::vector<group>& groups,
                                                   const std::vector<correlation>& correlations, std::uint64_t seed,
                                                   std::size_t draws, std::size_t years, sampling_method sampling,
                                                   unsigned threads) {
  // Each year's uniform numbers (independent) or normal scores (correlated
  // over the years), by group: v[g][d * years + p].
  std::vector<std::vector<double>> v(groups.size());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const group& gr = groups[g];
    if (!gr.yearly()) continue;
    v[g].resize(draws * years);
    for_each_piece(threads, years, 1, [&](unsigned, std::size_t begin, std::size_t end) {
      std::vector<double> u(draws);
      std::vector<std::uint64_t> order_key;
      std::vector<std::size_t> order;
      for (std::size_t p = begin; p < end; ++p) {
        const std::uint64_t key = year_key(seed, g, p);
        for (std::size_t d = 0; d < draws; ++d) u[d] = year_uniform(key, d);
        // Must come before the change to normal scores, since strata are defined on (0, 1).
        if (sampling == sampling_method::latin_hypercube) stratify(key, u, order_key, order);
        const bool scores = gr.years == year_behaviour::correlated;
        for (std::size_t d = 0; d < draws; ++d) v[g][d * years + p] = scores ? normal_quantile(u[d]) : u[d];
      }
    });
  }
  // The correlations between such groups, imposed within each year on those
  // numbers (the multipliers follow their order), year by year alike.
  std::vector<std::size_t> linked;
  for (const correlation& c : correlations)
    for (const std::size_t g : {c.first, c.second})
      if (groups[g].yearly() && std::find(linked.begin(), linked.end(), g) == linked.end()) linked.push_back(g);
  // The lookup below is a binary search and needs this order. With linked = {2, 5, 7}, group 5
  // becomes column 1.
  std::sort(linked.begin(), linked.end());
  if (!linked.empty()) {
    std::vector<correlation> local;
    const auto at = [&](std::size_t g) {
      return static_cast<std::size_t>(std::lower_bound(linked.begin(), linked.end(), g) - linked.begin());
    };
    // A correlation with only one yearly side is left out here, as the other side has no yearly
    // numbers.
    for (const correlation& c : correlations)
      if (groups[c.first].yearly() && groups[c.second].yearly())
        local.push_back({at(c.first), at(c.second), c.rho, c.line});
    const std::size_t k = linked.size();
    for_each_piece(threads, years, 1, [&](unsigned, std::size_t begin, std::size_t end) {
      std::vector<double> year(draws * k);
      for (std::size_t p = begin; p < end; ++p) {
        for (std::size_t d = 0; d < draws; ++d)
          for (std::size_t i = 0; i < k; ++i) year[d * k + i] = v[linked[i]][d * years + p];
        // Runs before the series over the years is built, so for correlated groups it acts on each
        // year's fresh scores, not on the finished series.
        impose_correlations(year, k, local, 1);
        for (std::size_t d = 0; d < draws; ++d)
          for (std::size_t i = 0; i < k; ++i) v[linked[i]][d * years + p] = year[d * k + i];
      }
    });
  }
  std::vector<std::vector<float>> out(groups.size());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const group& gr = groups[g];
    if (!gr.yearly()) continue;
    std::vector<float>& m = out[g];
    m.resize(draws * years);
    const std::vector<double>& of = v[g];
    if (gr.years == year_behaviour::independent) {
      for_each_piece(threads, draws, 256, [&](unsigned, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin * years; i < end * years; ++i) m[i] = static_cast<float>(multiplier(gr.spread, of[i]));
      });
      continue;
    }
    // An AR(1) series of the normal scores, each draw's years in order.
    const double rho = gr.year_rho;
    // Keeps the variance at 1 in every year, because rho^2 + rest^2 = 1 (0.8 goes with 0.6).
    // Without it normal_cdf(z) would no longer be uniform. rho must lie within -1 and 1.
    const double rest = std::sqrt(1.0 - rho * rho);
    for_each_piece(threads, draws, 256, [&](unsigned, std::size_t begin, std::size_t end) {
      for (std::size_t d = begin; d < end; ++d) {
        double z = 0.0;
        for (std::size_t p = 0; p < years; ++p) {
          const double ep = of[d * years + p];
          z = p == 0 ? ep : rho * z + rest * ep;
          // For a large z normal_cdf rounds to 1, where the inverse functions are not finite; the
          // clamp keeps u inside the open interval.
          const double u = std::clamp(normal_cdf(z), smallest_uniform, largest_uniform);
          m[d * years + p] = static_cast<float>(multiplier(gr.spread, u));
        }
      }
    });
  }
  return out;
}

// Takes one number per group in group order, yearly groups included, so a group's number depends
// on its position and not on the other groups' settings.
void draw_multipliers(const std::vector<group>& groups, std::uint64_t seed, std::uint64_t draw,
                      std::vector<float>& out) {
  draw_stream stream(seed, draw);
  out.resize(groups.size());
  for (std::size_t g = 0; g < groups.size(); ++g)
    out[g] = static_cast<float>(multiplier(groups[g].spread, stream.next_uniform()));
}

}  // namespace ghguncertainty
