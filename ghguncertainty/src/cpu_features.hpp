#pragma once
// Whether the processor runs the summaries' AVX2 copies of their loops: the
// one choice of the project's vector level (modelio/processor_features.hpp).

#include "modelio/processor_features.hpp"

namespace ghguncertainty {

#if defined(__x86_64__) && defined(__GNUC__)
inline bool have_avx2() noexcept { return modelio::runs_here(modelio::vector_level::avx2); }
#endif

}  // namespace ghguncertainty
