// Standardized regression coefficients of the results on the groups.

#include "ghguncertainty/drivers.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ghguncertainty/linear_algebra.hpp"
#include "ghguncertainty/parallel.hpp"
#include "ghguncertainty/statistics.hpp"

namespace ghguncertainty {
namespace {

// A floor on the variance share, whatever the standard error says: a coefficient of 0.001 has a
// share of 0.000001, and anything smaller counts as noise.
constexpr double noise_share = 1e-6;
// The 97.5 % point of the standard normal distribution, for a two-sided 95 % test of a
// coefficient.
constexpr double z975 = 1.959963984540054;

// The least-squares fit of a standardized result on standardized inputs
// whose correlations are `among` and whose correlations with the result are
// `with`: the coefficients, R^2 and the coefficients' standard errors.
struct fit {
  std::vector<double> coefficients;
  // Infinity where no error could be worked out, which makes drivers_of count the input as noise.
  std::vector<double> errors;
  double r2 = 0.0;
};

// Solves among * b = with through the Cholesky factor, and R^2 is the sum of b times with. One
// input with a correlation of 0.8 over 102 draws gives b = 0.8, R^2 = 0.64, a residual of 0.36 /
// 100 = 0.0036 and a standard error of 0.06.
fit regress(const square& among, const std::vector<double>& with, std::size_t draws) {
  const std::size_t k = with.size();
  fit f;
  f.coefficients.assign(k, 0.0);
  f.errors.assign(k, std::numeric_limits<double>::infinity());
  if (k == 0) return f;
  // Inputs that are exactly correlated (a correlation of 1) leave the
  // matrix singular: the later one of them takes no coefficient.
  const std::optional<square> l = cholesky(among);
  // Without a factor the coefficients stay 0 and the errors infinite, so the inputs all end up
  // within the noise.
  if (!l) return f;
  f.coefficients = solve(*l, with);
  double r2 = 0.0;
  for (std::size_t i = 0; i < k; ++i) r2 += f.coefficients[i] * with[i];
  // Rounding can carry the sum slightly outside 0 to 1, and a value above 1 would make the
  // residual negative.
  f.r2 = std::clamp(r2, 0.0, 1.0);
  // With so few draws no degrees of freedom are left, and the unsigned draws - k - 1 below would
  // be zero or wrap around.
  if (draws <= k + 1) return f;
  const double residual = (1.0 - f.r2) / static_cast<double>(draws - k - 1);
  std::vector<double> unit(k, 0.0);
  for (std::size_t i = 0; i < k; ++i) {
    // A zero on the diagonal marks an input that was left out as a repeat of earlier ones; its
    // error stays infinite.
    if (!(l.value()(i, i) > 0.0)) continue;
    unit.assign(k, 0.0);
    unit[i] = 1.0;
    // Solving for the i-th unit vector gives column i of the inverse, of which the diagonal
    // element alone is needed.
    const double inverse_ii = solve(*l, unit)[i];
    f.errors[i] = std::sqrt(std::max(residual * inverse_ii, 0.0));
  }
  return f;
}

}  // namespace

driver_basis::driver_basis(const std::vector<float>& multipliers, std::size_t groups, unsigned threads,
                           const std::atomic<bool>* stop)
    : multipliers_(multipliers),
      groups_(groups),
      draws_(groups == 0 ? 0 : multipliers.size() / groups),
      ranks_(groups),
      spread_(groups, 0),
      mean_(groups, 0.0),
      correlation_(groups * groups, 0.0),
      rank_correlation_(groups * groups, 0.0) {
  const std::size_t n = draws_;
  // The multipliers lie draw by draw, so group g is read with a stride of groups_.
  const auto value = [&](std::size_t g) {
    return [this, g](std::size_t d) { return static_cast<double>(multipliers_[d * groups_ + g]); };
  };
  for_each_piece(threads, groups, 1, [&](unsigned, std::size_t begin, std::size_t end) {
    std::vector<double> column(n);
    for (std::size_t g = begin; g < end; ++g) {
      stop_if_asked(stop);
      for (std::size_t d = 0; d < n; ++d) column[d] = value(g)(d);
      ranks_[g] = ranks(column);
      double sum = 0.0;
      for (const double v : column) sum += v;
      mean_[g] = n > 0 ? sum / static_cast<double>(n) : 0.0;
      // A column that never changes has no variance, so a correlation with it is undefined;
      // drivers_of leaves such groups out of the fit.
      spread_[g] = n > 0 && std::any_of(column.begin(), column.end(), [&](double v) { return v < column[0] || column[0] < v; })
                       ? 1
                       : 0;
    }
  });
  // Comes after the first pass because a pair needs the ranks of both groups, and those of h may
  // come from another piece.
  for_each_piece(threads, groups, 1, [&](unsigned, std::size_t begin, std::size_t end) {
    for (std::size_t g = begin; g < end; ++g)
      for (std::size_t h = 0; h <= g; ++h) {
        if (h % 4 == 0) stop_if_asked(stop);
        const double c = g == h ? 1.0 : pearson(n, value(g), value(h));
        const double rc =
            g == h ? 1.0 : pearson(
                               n, [&](std::size_t d) { return ranks_[g][d]; }, [&](std::size_t d) { return ranks_[h][d]; });
        // The pair is worked out once, by the piece that holds the larger index g, and stored on
        // both sides of the diagonal.
        correlation_[g * groups + h] = correlation_[h * groups + g] = c;
        rank_correlation_[g * groups + h] = rank_correlation_[h * groups + g] = rc;
      }
  });
}

// Expects one result per draw, in the order of the multipliers, and one entry of reaches per
// group. Groups that are not reached or do not vary stay in the answer with their default figures.
driver_set driver_basis::drivers_of(std::span<const double> result, const std::vector<bool>& reaches) const {
  driver_set out;
  out.drivers.resize(groups_);
  for (std::size_t g = 0; g < groups_; ++g) out.drivers[g].group = g;
  std::vector<std::size_t> kept;
  for (std::size_t d = 0; d < result.size(); ++d)
    if (std::isfinite(result[d])) kept.push_back(d);
  if (kept.size() < result.size()) {
    // Measured over the finite draws alone, as a run of those draws.
    std::vector<float> subset(kept.size() * groups_);
    std::vector<double> finite(kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
      finite[i] = result[kept[i]];
      std::copy_n(multipliers_.begin() + static_cast<std::ptrdiff_t>(kept[i] * groups_), groups_,
                  subset.begin() + static_cast<std::ptrdiff_t>(i * groups_));
    }
    if (kept.size() < 2) return out;
    // Ranks, spreads and correlations all depend on which draws are present, so a new basis is
    // built. Its results are all finite, so the call goes no deeper.
    return driver_basis(subset, groups_, 1).drivers_of(finite, reaches);
  }
  const std::size_t n = draws_;
  // Position i in the matrices below belongs to group inputs[i]; the results are written back
  // through the same list.
  std::vector<std::size_t> inputs;
  for (std::size_t g = 0; g < groups_; ++g)
    if (reaches[g] && spread_[g] != 0) inputs.push_back(g);
  const std::vector<double> result_ranks = ranks(result);
  const std::size_t k = inputs.size();
  std::vector<double> with(k);
  std::vector<double> rank_with(k);
  for (std::size_t i = 0; i < k; ++i) {
    const std::size_t g = inputs[i];
    with[i] = pearson(
        n, [&](std::size_t d) { return static_cast<double>(multipliers_[d * groups_ + g]); },
        [&](std::size_t d) { return result[d]; });
    rank_with[i] = rank_correlation(ranks_[g], result_ranks);
  }
  square among(k);
  square rank_among(k);
  for (std::size_t i = 0; i < k; ++i)
    for (std::size_t j = 0; j < k; ++j) {
      among(i, j) = correlation_[inputs[i] * groups_ + inputs[j]];
      rank_among(i, j) = rank_correlation_[inputs[i] * groups_ + inputs[j]];
    }
  const fit values = regress(among, with, n);
  const fit by_rank = regress(rank_among, rank_with, n);
  out.r2 = values.r2;
  out.rank_r2 = by_rank.r2;
  for (std::size_t i = 0; i < k; ++i) {
    driver& d = out.drivers[inputs[i]];
    d.rank_correlation = rank_with[i];
    d.src = values.coefficients[i];
    d.variance_share = d.src * d.src;
    d.srrc = by_rank.coefficients[i];
    // The comparison is negated so that a coefficient that is not a number also counts as noise.
    // With an error of 0.06 the limit is about 0.118.
    d.within_noise = !(std::fabs(d.src) > z975 * values.errors[i]) || d.variance_share < noise_share;
  }
  // Being stable, the sort keeps groups of equal share in file order. Afterwards a place in the
  // list is no longer a group number, so readers go by driver.group.
  std::stable_sort(out.drivers.begin(), out.drivers.end(),
                   [](const driver& a, const driver& b) { return a.variance_share > b.variance_share; });
  return out;
}

}  // namespace ghguncertainty
