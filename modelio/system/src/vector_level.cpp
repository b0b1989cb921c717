#include "modelio/vector_level.hpp"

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

}  // namespace modelio
