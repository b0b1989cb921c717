// Cholesky factors of semi-definite matrices, eigenvalues, and the nearest
// correlation matrix.

#include "ghguncertainty/linear_algebra.hpp"

#include <algorithm>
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

eigen_decomposition symmetric_eigen(const square& a) {
  const std::size_t n = a.size;
  square m = a;
  square v(n);
  for (std::size_t i = 0; i < n; ++i) v(i, i) = 1.0;
  const auto off_diagonal = [&] {
    double s = 0.0;
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j)
        if (i != j) s += m(i, j) * m(i, j);
    return s;
  };
  double scale = 0.0;
  for (const double x : a.at) scale = std::max(scale, std::fabs(x));
  const double small = 1e-30 * std::max(scale * scale, 1e-300);
  for (int sweep = 0; sweep < 100 && off_diagonal() > small; ++sweep) {
    for (std::size_t p = 0; p + 1 < n; ++p)
      for (std::size_t q = p + 1; q < n; ++q) {
        const double apq = m(p, q);
        if (!(std::fabs(apq) > 0.0)) continue;
        // The rotation that zeroes m(p, q): t = tan(theta), the smaller root.
        const double theta = (m(q, q) - m(p, p)) / (2.0 * apq);
        const double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0);
        const double s = t * c;
        for (std::size_t k = 0; k < n; ++k) {
          const double mkp = m(k, p);
          const double mkq = m(k, q);
          m(k, p) = c * mkp - s * mkq;
          m(k, q) = s * mkp + c * mkq;
        }
        for (std::size_t k = 0; k < n; ++k) {
          const double mpk = m(p, k);
          const double mqk = m(q, k);
          m(p, k) = c * mpk - s * mqk;
          m(q, k) = s * mpk + c * mqk;
        }
        m(p, q) = m(q, p) = 0.0;
        for (std::size_t k = 0; k < n; ++k) {
          const double vkp = v(k, p);
          const double vkq = v(k, q);
          v(k, p) = c * vkp - s * vkq;
          v(k, q) = s * vkp + c * vkq;
        }
      }
  }
  eigen_decomposition out{std::vector<double>(n), v};
  for (std::size_t i = 0; i < n; ++i) out.values[i] = m(i, i);
  return out;
}

namespace {

// V diag(max(values, floor)) V^T.
square with_eigenvalues_at_least(const eigen_decomposition& e, double floor) {
  const std::size_t n = e.values.size();
  square out(n);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j <= i; ++j) {
      double s = 0.0;
      for (std::size_t k = 0; k < n; ++k) s += e.vectors(i, k) * std::max(e.values[k], floor) * e.vectors(j, k);
      out(i, j) = out(j, i) = s;
    }
  return out;
}

}  // namespace

square nearest_correlation(const square& a) {
  const std::size_t n = a.size;
  bool unit_diagonal = true;
  for (std::size_t i = 0; i < n; ++i) unit_diagonal = unit_diagonal && !(std::fabs(a(i, i) - 1.0) > 0.0);
  if (unit_diagonal && cholesky(a)) return a;
  // Alternating projections onto the positive semi-definite matrices (the
  // negative eigenvalues set to 0) and onto those with a unit diagonal, the
  // first corrected by what it took the step before (Dykstra), so that the
  // limit is the nearest matrix in both sets, not merely one in both.
  square y = a;
  square correction(n);
  for (int step = 0; step < 5000; ++step) {
    square r = y;
    for (std::size_t i = 0; i < n * n; ++i) r.at[i] -= correction.at[i];
    const square x = with_eigenvalues_at_least(symmetric_eigen(r), 0.0);
    for (std::size_t i = 0; i < n * n; ++i) correction.at[i] = x.at[i] - r.at[i];
    square next = x;
    for (std::size_t i = 0; i < n; ++i) next(i, i) = 1.0;
    double change = 0.0;
    double size = 0.0;
    for (std::size_t i = 0; i < n * n; ++i) {
      change += (next.at[i] - y.at[i]) * (next.at[i] - y.at[i]);
      size += next.at[i] * next.at[i];
    }
    y = std::move(next);
    if (change <= 1e-24 * size) break;
  }
  // The limit lies on the boundary (an eigenvalue 0, to rounding): lifted a
  // little inside, and the diagonal put back to 1, which keeps it definite.
  square z = with_eigenvalues_at_least(symmetric_eigen(y), 1e-8);
  std::vector<double> root(n);
  for (std::size_t i = 0; i < n; ++i) root[i] = std::sqrt(z(i, i));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) z(i, j) = i == j ? 1.0 : z(i, j) / (root[i] * root[j]);
  return z;
}

}  // namespace ghguncertainty
