#pragma once
// Outputs that would destroy what a run reads or writes. Before the first
// record of a run is written, every output name it will write is held
// against every file it reads at another time, against every other output,
// and against standard output when that is a regular file. Files are told
// apart by their identity on disk where they exist (so a symbolic link or
// another spelling is the file it leads to), by their folder's identity and
// their last name where only the folder exists, and by the name with "."
// and empty parts dropped otherwise.
//
// A sub-project's own inputs are left out: they are open while its outputs
// are opened, and the rule that a file is open at most once stops the run at
// that open, as it always has.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "modelio/workspace.hpp"

namespace modelio {

struct planned_file {
  std::string name;  // as the run opens it
  std::string role;  // "the year-count file", "the total stage file of sub-project 2"
};

struct subproject_files {
  std::vector<planned_file> inputs;   // open while its outputs are opened
  std::vector<planned_file> outputs;
};

struct run_files {
  std::vector<planned_file> reads;  // control and parameter files, read before any output is open
  std::vector<subproject_files> subprojects;
};

// What ghgtally and fuelswap read and write, sub-project by sub-project. A
// sub-project of no years writes nothing: its outputs are left out.
run_files ghgtally_files(const project_areas& areas);
run_files fuelswap_files(const project_areas& areas);

enum class clash_kind : std::uint8_t { read_file, output, console };

struct output_clash {
  std::size_t subproject = 0;  // 0-based, of `output`
  planned_file output;
  planned_file other;
  clash_kind kind = clash_kind::output;
};

// The first clash, sub-project by sub-project and output by output; the
// console's descriptor `console_fd` (-1 for none) counts when it is a
// regular file.
std::optional<output_clash> find_output_clash(const run_files& files, int console_fd);

// Fails with a model_error naming both files when there is a clash:
//   Production/totl_a.txt: the total stage file of sub-project 1 is also the
//   year-count file Processing/numyears.txt, which this run reads: writing it
//   would destroy it; nothing has been written
void refuse_output_clashes(const run_files& files, int console_fd);

}  // namespace modelio
