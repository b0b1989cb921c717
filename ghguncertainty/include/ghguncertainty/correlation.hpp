#pragma once
// Rank correlations between groups, imposed on the draws by the method of
// Iman and Conover (1982): each group's multipliers stay the same values,
// only their order over the draws changes, so every group keeps its own
// distribution exactly.
//
// The groups named in some correlation are taken together. Each one's
// normal scores, Phi^-1(rank / (N + 1)) of its independent multipliers, are
// made to have the target correlation exactly (the scores' own sample
// correlation, by its Cholesky factor, undone; the target's put in), and
// each group's multipliers are then put in the order of its new scores. The
// score correlation aimed at is 2 sin(pi rho / 6), the Pearson correlation
// whose normal variables have Spearman's rho: so the rank correlation of the
// multipliers comes out at rho, within sampling error. Where those score
// correlations make no correlation matrix though the rank correlations do,
// the nearest correlation matrix to them is put in instead.
//
// Groups in no correlation are left as drawn, so that a file without
// correlations gives the draws it always gave.

#include <cstddef>
#include <optional>
#include <vector>

namespace ghguncertainty {

struct correlation {
  std::size_t first = 0;  // groups, by index
  std::size_t second = 0;
  double rho = 0.0;  // the rank correlation asked for, -1 to 1
  long line = 0;     // in the file
};

// The lines of the correlations that cannot hold together: those of a set
// of groups linked by correlations whose matrix of rank correlations (0
// where a pair is not named) is not positive semi-definite, which no
// variables have. None when all can.
//   a-b 0.9, b-c 0.9, a-c -0.9 -> those three lines
std::optional<std::vector<long>> impossible_correlations(std::size_t groups,
                                                         const std::vector<correlation>& correlations);

// The sets (their lines, in order) whose rank correlations can hold
// together but whose normal scores' correlations, 2 sin(pi rho / 6), make
// no correlation matrix: the reordering puts in the nearest one that is
// (linear_algebra.hpp, nearest_correlation), and the rank correlations
// reached differ from those asked by about as much as the two matrices do.
//   a-b -0.5, a-c -0.45, b-c -0.5: rank matrix's least eigenvalue 0.033,
//   the scores' -0.0018 -> those three lines
std::vector<std::vector<long>> repaired_correlations(std::size_t groups,
                                                     const std::vector<correlation>& correlations);

// Spearman's rho over the draws of the two groups of each correlation, in
// the order of `correlations` (NaN for a group without spread).
std::vector<double> reached_rank_correlations(const std::vector<float>& multipliers, std::size_t groups,
                                              const std::vector<correlation>& correlations, unsigned threads);

// For the correlations between groups that change from year to year
// (by_group[g][d * years + p] not empty), the mean over the years of their
// Spearman's rho within each year, in place of what `reached` holds for
// them (NaN when a year has no spread in either).
void reached_within_years(const std::vector<std::vector<float>>& by_group, std::size_t years,
                          const std::vector<correlation>& correlations, unsigned threads, std::vector<double>& reached);

// Reorders the draws of the correlated groups in `multipliers` (draw by
// draw, `groups` a draw) to the correlations. The result depends on the
// multipliers and the correlations only, not on `threads`. The
// correlations must be possible.
void impose_correlations(std::vector<float>& multipliers, std::size_t groups,
                         const std::vector<correlation>& correlations, unsigned threads);
// The same over any values whose order stands for the multipliers' (a
// year's uniform numbers or normal scores, from which its multipliers are
// made by increasing functions).
void impose_correlations(std::vector<double>& values, std::size_t groups, const std::vector<correlation>& correlations,
                         unsigned threads);

}  // namespace ghguncertainty
