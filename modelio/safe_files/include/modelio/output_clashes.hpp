#pragma once
// Outputs that would destroy what a run reads or writes. Before the first
// record of a run is written, every output name it will write is held
// against every file it reads at another time, against every file another
// program of the system reads (its control files, tables and inputs, the
// report's data), against every other output, and against standard output
// when that is a regular file. Standard output is held against all of them
// too, before the first console line.
//
// Files are told apart by where the bytes would land: by their identity on
// disk where they exist (so a symbolic link or another spelling is the file
// it leads to), and otherwise by the identity of the folder the last link
// leads into and the last name there (an open that creates a file follows a
// link to a file not made yet, and makes that file), and by the name with "."
// and empty parts dropped where not even the folder exists.
//
// A sub-project's own inputs are left out of its outputs' check: they are
// open while its outputs are opened, and the rule that a file is open at
// most once stops the run at that open, as it always has.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modelio/workspace.hpp"

namespace modelio {

// The name that `name` comes to once every symbolic link at its end is
// followed, also a last one that leads to nothing yet: an open that creates
// the file makes it there. Links among its folders are left as they are (the
// system follows those):
//   with Production/totl_b.txt -> totl_a.txt (missing):
//   where_links_lead("Production/totl_b.txt") -> "Production/totl_a.txt"
std::string where_links_lead(std::string name);

struct planned_file {
  std::string name;    // as the run opens it
  std::string role;    // "the year-count file", "the total stage file of sub-project 2"
  std::string reader;  // the program that reads it, when this run does not: "ghguncertainty"
};

struct subproject_files {
  std::vector<planned_file> inputs;  // open while its outputs are opened
  std::vector<planned_file> outputs;
};

struct run_files {
  // Control and parameter files, read before any output is open, and the
  // files other programs read.
  std::vector<planned_file> reads;
  std::vector<subproject_files> subprojects;
  // The run's own files, of no sub-project (ghgtally's run manifest),
  // checked after the sub-projects' outputs against everything else.
  std::vector<planned_file> outputs;
};

// What ghgtally and fuelswap read and write, sub-project by sub-project,
// with what the other programs read. A sub-project of no years writes
// nothing: its outputs are left out.
run_files ghgtally_files(const project_areas& areas);
run_files fuelswap_files(const project_areas& areas);

// The role of Report/.lock among the files that programs read.
inline constexpr std::string_view lock_file_role = "the lock file of the report folder";

// Every file of the working directory that some program reads: the control
// and parameter files, the acceptance file, the report folder's lock and
// ghguncertainty's results, and each sub-project's production,
// onsite-emission, stage and substituted-production files, with `program`
// as "this run" among their readers. The file list is read quietly by the
// second form (a fault there leaves the sub-projects out: the run stops at
// it in its place).
run_files workspace_files(const project_areas& areas, std::string_view program);
run_files workspace_files_quietly(std::string_view program);

enum class clash_kind : std::uint8_t {
  read_file,
  output,
  console
};

struct output_clash {
  std::size_t subproject = 0;  // 0-based, of `output`; the sub-project count for the run's own outputs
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

struct console_clash {
  planned_file file;    // the first file of the run that standard output is
  bool output = false;  // one the run writes, rather than reads
};

// The first file of the run (read, input or output) that the console's
// descriptor is, when that is a regular file.
std::optional<console_clash> find_console_clash(const run_files& files, int console_fd);

// For the start of a run, before its first console line: when standard
// output is a regular file, reads the file list ahead for the names of the
// sub-projects' files (quietly: a fault there stops the run later, where it
// reads the list) and fails, naming the file, when standard output is one
// of the files `files_of` gives, outputs of sub-projects of no years included:
//   Production/prod_a.txt: the production file of sub-project 1, which this
//   run reads, is also standard output: the console lines would be written
//   into it; nothing has been written
void refuse_console_clashes(run_files (*files_of)(const project_areas&), const subproject_count& count,
                            int console_fd);
// The same for a program that writes no file there (ghgcheck), or only in
// Report/ (ghgreport, ghguncertainty): standard output held against
// workspace_files_quietly(program).
void refuse_console_clashes(std::string_view program, int console_fd);

}  // namespace modelio
