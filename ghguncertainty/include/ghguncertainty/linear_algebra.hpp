#pragma once
// The little linear algebra of correlations: symmetric matrices, their
// Cholesky factors and solving with them.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace ghguncertainty {

// A square matrix, row by row.
struct square {
  std::size_t size = 0;
  std::vector<double> at;
  explicit square(std::size_t n) : size(n), at(n * n, 0.0) {}
  double& operator()(std::size_t i, std::size_t j) { return at[i * size + j]; }
  double operator()(std::size_t i, std::size_t j) const { return at[i * size + j]; }
};

// Below this a pivot counts as zero: a matrix with correlations of exactly
// 1 or -1 is semi-definite, and still a correlation matrix.
inline constexpr double zero_pivot = 1e-10;

// The lower factor L of a = L L^T for a positive semi-definite a, a zero
// column where the matrix is singular; none when a is not semi-definite.
std::optional<square> cholesky(const square& a);

// The x of L L^T x = b; a component whose pivot is zero is 0.
std::vector<double> solve(const square& l, std::span<const double> b);

}  // namespace ghguncertainty
