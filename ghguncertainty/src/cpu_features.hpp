#pragma once
// Whether the processor runs the summaries' AVX2 copies of their loops,
// asked once.

namespace ghguncertainty {

#if defined(__x86_64__) && defined(__GNUC__)
inline bool have_avx2() noexcept {
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return avx2;
}
#endif

}  // namespace ghguncertainty
