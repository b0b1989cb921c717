#include "ghguncertainty/parallel.hpp"

#include <sched.h>

namespace ghguncertainty {

// The cores this process may run on (taskset, cgroups' cpusets), else all.
unsigned thread_count(unsigned asked) noexcept {
  if (asked > 0) return asked;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int n = CPU_COUNT(&allowed);
    if (n > 0) return static_cast<unsigned>(n);
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? cores : 1;
}

}  // namespace ghguncertainty
