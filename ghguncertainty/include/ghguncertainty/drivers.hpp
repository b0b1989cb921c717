#pragma once
// Which groups drive a result, measured over the draws.
//
// The result y is regressed, by least squares, on the multipliers of the
// groups that can reach it and have a spread, all standardized (mean 0,
// standard deviation 1): y = sum of src_g x_g + residual. src_g is the
// group's standardized regression coefficient and R^2 the share of y's
// variance the regression explains. For a result that is linear in
// independent groups R^2 is 1 and src_g^2 is exactly the share of y's
// variance that group g causes (its first-order variance share), up to the
// draws' own sampling error; src_g^2 is reported as the variance share.
// Where R^2 is below 1 the result is not linear in the groups; the same
// regression on ranks (srrc_g, with its own R^2) then measures monotone
// effects. Correlated groups (correlation.hpp) share their effects, so
// their squares no longer add up to R^2.
//
// A group is within the noise when the 95 % confidence interval of its
// src_g, src_g -/+ 1.96 se_g with se_g^2 = (1 - R^2) / (N - k - 1) x
// [R_xx^-1]_gg, holds 0, or its share is below 1e-6: the draws cannot tell
// it from a group that does nothing. A group that cannot reach the result
// (a production or onsite group of another sub-project), or that has no
// spread, has every measure 0 and is within the noise. Draws whose result
// is not finite are left out.

#include <atomic>
#include <cstddef>
#include <span>
#include <vector>

namespace ghguncertainty {

struct driver {
  std::size_t group = 0;          // index in the groups
  double rank_correlation = 0.0;  // Spearman's rho of the multiplier and the result
  double src = 0.0;               // standardized regression coefficient
  double variance_share = 0.0;    // src^2
  double srrc = 0.0;              // standardized rank regression coefficient
  bool within_noise = true;
};

struct driver_set {
  std::vector<driver> drivers;  // largest variance share first, equal ones in file order
  double r2 = 0.0;              // of the regression on the values
  double rank_r2 = 0.0;         // of the regression on the ranks
};

// The multipliers of every draw (draw by draw, `groups` a draw) with their
// ranks and correlations, computed once for every result of a run.
class driver_basis {
 public:
  // `stop`, when given and set, ends the construction with run_stopped.
  driver_basis(const std::vector<float>& multipliers, std::size_t groups, unsigned threads,
               const std::atomic<bool>* stop = nullptr);

  driver_set drivers_of(std::span<const double> result, const std::vector<bool>& reaches) const;

 private:
  const std::vector<float>& multipliers_;
  std::size_t groups_;
  std::size_t draws_;
  std::vector<std::vector<double>> ranks_;  // by group
  // By group: not every multiplier the same. Bytes, not std::vector<bool>:
  // the groups are filled in on several threads at once.
  std::vector<unsigned char> spread_;
  std::vector<double> mean_;              // of the values, by group
  std::vector<double> correlation_;       // of the values, groups x groups
  std::vector<double> rank_correlation_;  // of the ranks, groups x groups
};

}  // namespace ghguncertainty
