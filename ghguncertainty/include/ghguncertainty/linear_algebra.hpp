#pragma once
// The little linear algebra of correlations: symmetric matrices, their
// Cholesky factors and solving with them, their eigenvalues, and the
// nearest correlation matrix to one that is not positive semi-definite.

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

// The eigenvalues of a symmetric matrix, and its eigenvectors as the
// columns of `vectors` (a = V diag(values) V^T), by cyclic Jacobi rotations
// (to within about 1e-15 of the largest eigenvalue). Not sorted.
struct eigen_decomposition {
  std::vector<double> values;
  square vectors;
};
eigen_decomposition symmetric_eigen(const square& a);

// The correlation matrix nearest to the symmetric `a` in
// the Frobenius norm, by Higham's alternating projections with Dykstra's
// correction (2002), then made safely positive definite: its eigenvalues
// raised to at least 1e-8 and the diagonal scaled back to 1, so that its
// Cholesky factor exists. A correlation matrix (unit diagonal, positive
// semi-definite) is its own nearest and comes back as it is.
square nearest_correlation(const square& a);

}  // namespace ghguncertainty
