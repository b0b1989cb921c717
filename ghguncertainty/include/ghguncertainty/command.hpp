#pragma once
// The command line, parsed by the shared boundary (modelio::run_program):
//   ghguncertainty [DIR] [--draws N] [--seed S] [--threads T] [--progress] [--template]
//   ghguncertainty -h | --help | --version
// Options take their value as the next word or after '=' (--draws=500).

#include <cstdint>
#include <string>

#include "ghguncertainty/monte_carlo.hpp"
#include "modelio/command_line.hpp"

namespace ghguncertainty {

inline constexpr std::uint64_t max_draws = 100'000'000;
inline constexpr unsigned max_threads = 1024;

extern const modelio::command_spec command;

struct arguments {
  std::string directory = ".";  // as given, for the file names of messages
  run_settings settings;
  bool progress = false;  // also when standard error is not a terminal
  bool print_template = false;
  std::string against;         // --against OTHER as given; empty without it
  std::string against_path;    // OTHER as the run opens it from inside DIR
  std::string draws_out;       // --draws-out FILE as given; empty without it
  std::string draws_out_path;  // FILE as the run opens it from inside DIR
  std::string problem;         // a value that is not usable: one line; empty when all are
};

//   --draws 0  -> problem: bad --draws "0": a whole number from 1 to 100000000
arguments arguments_from(const modelio::command_line& line);

}  // namespace ghguncertainty
