#include "modelio/processor_features.hpp"

#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#endif

namespace modelio {

vector_level processor_vector_level() noexcept {
#if defined(__x86_64__) && defined(__GNUC__)
  // __builtin_cpu_supports("avx512f") also asks whether the system saves
  // the AVX-512 registers on a switch.
  static const vector_level level = [] {
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) return vector_level::plain;
    return __builtin_cpu_supports("avx512f") ? vector_level::avx512 : vector_level::avx2;
  }();
  return level;
#else
  return vector_level::plain;
#endif
}

bool runs_sha_extensions() noexcept {
#if defined(__x86_64__) && defined(__GNUC__)
  // By cpuid itself: clang 14's __builtin_cpu_supports knows no "sha".
  static const bool sha = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & bit_SSE4_1) == 0) return false;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & bit_SHA) != 0;
  }();
  return sha;
#else
  return false;
#endif
}

}  // namespace modelio
