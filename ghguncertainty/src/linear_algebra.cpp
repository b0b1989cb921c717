// Cholesky factors of semi-definite matrices.

#include "ghguncertainty/linear_algebra.hpp"

#include <cmath>

namespace ghguncertainty {

std::optional<square> cholesky(const square& a) {
  const std::size_t n = a.size;
  square l(n);
  for (std::size_t j = 0; j < n; ++j) {
    double pivot = a(j, j);
    for (std::size_t p = 0; p < j; ++p) pivot -= l(j, p) * l(j, p);
    if (pivot < -zero_pivot) return std::nullopt;
    const bool singular = pivot <= zero_pivot;
    if (!singular) l(j, j) = std::sqrt(pivot);
    for (std::size_t i = j + 1; i < n; ++i) {
      double v = a(i, j);
      for (std::size_t p = 0; p < j; ++p) v -= l(i, p) * l(j, p);
      if (singular) {
        // A zero pivot leaves nothing for the rest of its column to stand on.
        if (std::fabs(v) > 1e-8) return std::nullopt;
      } else {
        l(i, j) = v / l(j, j);
      }
    }
  }
  return l;
}

std::vector<double> solve(const square& l, std::span<const double> b) {
  const std::size_t n = l.size;
  std::vector<double> z(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    if (!(l(i, i) > 0.0)) continue;
    double v = b[i];
    for (std::size_t p = 0; p < i; ++p) v -= l(i, p) * z[p];
    z[i] = v / l(i, i);
  }
  std::vector<double> x(n, 0.0);
  for (std::size_t i = n; i-- > 0;) {
    if (!(l(i, i) > 0.0)) continue;
    double v = z[i];
    for (std::size_t p = i + 1; p < n; ++p) v -= l(p, i) * x[p];
    x[i] = v / l(i, i);
  }
  return x;
}

}  // namespace ghguncertainty
