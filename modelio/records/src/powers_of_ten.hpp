#pragma once
// 10^0 to 10^19, every power of ten a 64-bit unsigned number holds; shared
// by the field reader (exact fast paths) and the field writer (digit counts).

#include <array>
#include <cstdint>

namespace modelio::detail {

inline constexpr std::array<std::uint64_t, 20> powers_of_ten = [] {
  std::array<std::uint64_t, 20> p{};
  std::uint64_t v = 1;
  for (auto& x : p) {
    x = v;
    v *= 10;
  }
  return p;
}();

static_assert(powers_of_ten[19] == 10000000000000000000ULL);

}  // namespace modelio::detail
