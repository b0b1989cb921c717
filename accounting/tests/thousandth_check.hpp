#pragma once
// The fused division by 1000 of account_years' AVX2 and AVX-512 copies
// against the true one, over a range of bit patterns: the sampled test and
// the exhaustive one.

#include <bit>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "accounting/year_lanes.hpp"

namespace thousandth_check {

// The copies that divide by a fused operation and run here.
inline std::vector<modelio::vector_level> fused_copies() {
  std::vector<modelio::vector_level> copies;
  for (const modelio::vector_level which : {modelio::vector_level::avx2, modelio::vector_level::avx512})
    if (modelio::runs_here(which)) copies.push_back(which);
  return copies;
}

// Bit patterns begin, begin + stride, ... below end: where thousandth_fused_is_exact
// says so, the fused quotient must have the bits of x / 1000.0f; for NaN it
// must be NaN. The first few that do not, as text; empty when none.
inline std::string mismatches(std::uint64_t begin, std::uint64_t end, std::uint64_t stride,
                              modelio::vector_level which) {
  constexpr std::size_t chunk = 1 << 16;
  std::vector<float> in(chunk);
  std::vector<float> out(chunk);
  std::ostringstream text;
  int shown = 0;
  for (std::uint64_t b = begin; b < end && shown < 5;) {
    std::size_t n = 0;
    for (; n < chunk && b < end; ++n, b += stride) in[n] = std::bit_cast<float>(static_cast<std::uint32_t>(b));
    accounting::thousandth_fused({in.data(), n}, {out.data(), n}, which);
    for (std::size_t i = 0; i < n && shown < 5; ++i) {
      const float x = in[i];
      const bool ok = std::isnan(x) ? std::isnan(out[i])
                      : !accounting::thousandth_fused_is_exact(x)
                          ? true
                          : std::bit_cast<std::uint32_t>(out[i]) == std::bit_cast<std::uint32_t>(x / 1000.0f);
      if (ok) continue;
      text << std::hexfloat << x << " gives " << out[i] << " instead of " << x / 1000.0f << "\n";
      ++shown;
    }
  }
  return text.str();
}

// How many of the floats in [2^-124, 2^-100) the fused division gets wrong,
// every 7th of them: many, which is why account_years keeps such terms away
// from it.
inline std::uint64_t differences_below_bound(modelio::vector_level which) {
  std::vector<float> in;
  for (std::uint32_t b = std::bit_cast<std::uint32_t>(0x1p-124f); b < std::bit_cast<std::uint32_t>(0x1p-100f); b += 7)
    in.push_back(std::bit_cast<float>(b));
  std::vector<float> out(in.size());
  accounting::thousandth_fused(in, out, which);
  std::uint64_t wrong = 0;
  for (std::size_t i = 0; i < in.size(); ++i)
    if (std::bit_cast<std::uint32_t>(out[i]) != std::bit_cast<std::uint32_t>(in[i] / 1000.0f)) ++wrong;
  return wrong;
}

}  // namespace thousandth_check
