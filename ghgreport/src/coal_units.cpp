// How the coal factors are written, and reading them.

#include "ghgreport/coal_units.hpp"

#include <cmath>

#include "accounting/factor_tables.hpp"
#include "modelio/error.hpp"
#include "modelio/workspace.hpp"

namespace ghgreport {

// True when at least one factor is non-zero and every non-zero one is a whole number: {0, 2100}
// gives true, {0, 2100.5} false, and an empty or all-zero span false.
bool look_per_short_ton(std::span<const float> coal_co2_factors) noexcept {
  bool any = false;
  for (const float f : coal_co2_factors) {
    if (std::fpclassify(f) == FP_ZERO) continue;
    // NaN and infinity need their own test, as NaN > 0 is false and would pass for whole.
    if (!std::isfinite(f) || std::fabs(f - std::nearbyint(f)) > 0.0f) return false;
    any = true;
  }
  return any;
}

// The counts come first because numcoal is passed on to the factor reading. A model_error from
// either step becomes nullopt; other exceptions reach the caller.
std::optional<std::vector<float>> read_coal_co2_factors() {
  try {
    const modelio::fuel_parameters counts = modelio::read_fuel_parameters();
    return accounting::read_factor_rows(modelio::fuel::coal, counts.numcoal).co2;
  } catch (const modelio::model_error&) {
    return std::nullopt;
  }
}

}  // namespace ghgreport
