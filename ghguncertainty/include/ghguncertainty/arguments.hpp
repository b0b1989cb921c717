#pragma once
// The command line:
//   ghguncertainty [DIR] [--draws N] [--seed S] [--threads T] [--progress] [--template]
//   ghguncertainty -h | --help | --version
// Options take their value as the next word or after '=' (--draws=500).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ghguncertainty/monte_carlo.hpp"

namespace ghguncertainty {

inline constexpr std::uint64_t max_draws = 100'000'000;
inline constexpr unsigned max_threads = 1024;

struct arguments {
  enum class action { run, help, version, print_template, refuse };
  action what = action::run;
  std::string directory = ".";
  run_settings settings;
  bool progress = false;  // also when standard error is not a terminal
  std::string problem;    // for refuse
};

arguments parse_arguments(std::span<const std::string_view> args);

extern const std::string_view help_text;

}  // namespace ghguncertainty
