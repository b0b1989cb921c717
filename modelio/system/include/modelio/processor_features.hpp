#pragma once
// What this processor runs, asked once, for the copies of the hot loops that
// are built for it: the vector level (the accounting's terms and year lanes,
// the Monte Carlo's summaries) and the SHA extensions (the run manifests'
// digests). Every copy gives the same bits; the answer only chooses the
// fastest that runs here. The one place the processor is asked.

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

// Whether the processor has the SHA extensions and SSE4.1 (x86-64; false
// elsewhere), asked at the first call.
bool runs_sha_extensions() noexcept;

}  // namespace modelio
