#include "fuelswap/alternative.hpp"

#include <array>
#include <cmath>
#include <span>
#include <string>

#include "fuelswap/substitution.hpp"
#include "modelio/fields.hpp"
#include "modelio/workspace_files.hpp"

namespace fuelswap {
namespace {

// The width of each value field of an annual record (F13.0).
constexpr int value_width = 13;

struct written_record {
  modelio::annual_record record;
  std::string_view unwritable;
};

// Each value as the record's field holds it; `names` are the record's
// field names, the year's first.
written_record as_written_record(const modelio::text4& year, const std::array<float, 3>& values,
                                 std::span<const std::string_view> names) noexcept {
  written_record out{{year, 0.0f, 0.0f, 0.0f}, {}};
  std::array<float*, 3> targets{&out.record.value1, &out.record.value2, &out.record.value3};
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::optional<float> held = as_written(values[i]);
    if (held) {
      *targets[i] = *held;
    } else if (out.unwritable.empty()) {
      out.unwritable = names[i + 1];
    }
  }
  return out;
}

}  // namespace

std::optional<onsite_assumption> onsite_assumption_named(std::string_view name) noexcept {
  if (name == "none") return onsite_assumption::none;
  if (name == "own-intensity") return onsite_assumption::own_intensity;
  return std::nullopt;
}

std::string_view onsite_assumption_name(onsite_assumption a) noexcept {
  return a == onsite_assumption::none ? "none" : "own-intensity";
}

std::string_view onsite_assumption_words(onsite_assumption a) noexcept {
  return a == onsite_assumption::none ? "none" : "own intensity";
}

float energy_of(float oil, float gas, float coal) noexcept {
  const float oils_energy = oil * oils_energy_factor;
  const float ngas_energy = gas * ngas_energy_factor;
  const float coal_energy = coal * coal_energy_factor;
  const float oils_and_ngas = oils_energy + ngas_energy;
  return oils_and_ngas + coal_energy;
}

std::optional<float> as_written(float value) noexcept {
  // The record writer's own text, read back by the record reader: the value
  // a program reading the file gets.
  std::array<char, value_width> field{};
  modelio::put_real_field(field.data(), value_width, 0, value);
  const modelio::field_result<float> read = modelio::read_real_field({field.data(), field.size()}, 0);
  if (!read.ok()) return std::nullopt;
  return read.value;
}

alternative_year alternative_of(const modelio::annual_record& production, const modelio::annual_record& onsite,
                                const substitution_rates& rates, onsite_assumption assumption) noexcept {
  const substituted_production s = substitute_year(production.value1, production.value2, production.value3, rates);
  const written_record produced = as_written_record(
      production.year, {s.oils_substituted, s.ngas_substituted, s.coal_substituted},
      modelio::substitute_record.names());
  std::array<float, 3> emitted{0.0f, 0.0f, 0.0f};
  if (assumption == onsite_assumption::own_intensity) {
    const float produced_energy = energy_of(production.value1, production.value2, production.value3);
    const modelio::annual_record& p = produced.record;
    const float substituted_energy = energy_of(p.value1, p.value2, p.value3);
    // No energy produced and none substituted: nothing emitted at the sites
    // that would replace nothing (0/0 would make every sum over years NaN).
    if (std::fpclassify(produced_energy) != FP_ZERO || std::fpclassify(substituted_energy) != FP_ZERO) {
      const std::array<float, 3> own{onsite.value1, onsite.value2, onsite.value3};
      for (std::size_t g = 0; g < own.size(); ++g) {
        const float intensity = own[g] / produced_energy;
        emitted[g] = intensity * substituted_energy;
      }
    }
  }
  const written_record emits = as_written_record(production.year, emitted, modelio::onsite_record.names());
  return {produced.record, emits.record, produced.unwritable.empty() ? emits.unwritable : produced.unwritable};
}

}  // namespace fuelswap
