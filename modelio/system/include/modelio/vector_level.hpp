#pragma once
// The vector instructions this processor runs, asked once, for the copies of
// the hot loops that are built for them (the accounting's terms and year
// lanes, the Monte Carlo's summaries). Every copy gives the same bits; the
// level only chooses the fastest that runs here. Each level includes the
// ones below it.

#include <cstdint>

namespace modelio {

enum class vector_level : std::uint8_t {
  plain,  // the scalar code alone
  avx2,   // AVX2 with FMA
  avx512  // AVX-512F besides AVX2 and FMA, with the system saving its registers
};

// The widest level of this processor: asked of it at the first call (on
// x86-64; plain elsewhere), the same answer at every call after.
vector_level processor_vector_level() noexcept;

// Whether a copy built for `level` runs here.
inline bool runs_here(vector_level level) noexcept { return level <= processor_vector_level(); }

}  // namespace modelio
