#pragma once
// What the check has learnt of the working directory so far, phase by phase,
// in the order the two programs read it. A value that could not be read is
// absent, and the checks that need it are left out rather than guessed.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuelswap/rates.hpp"
#include "ghgcheck/report.hpp"
#include "accounting/factor_tables.hpp"
#include "accounting/midstream.hpp"
#include "input_file.hpp"
#include "modelio/fixed_text.hpp"

namespace ghgcheck::detail {

// One sub-project as the lists give it: the k-th onsite-emission name, the
// k-th production name and the k-th year count, each with its line.
struct subproject {
  std::optional<modelio::text24> onemfilename;
  location onem_at;
  std::optional<modelio::text24> prodfilename;
  location prod_at;
  std::optional<std::int32_t> numyears;
  location numyears_at;
};

// An existing file that one of the programs reads, and what it is to them.
struct input_entry {
  file_identity id;
  std::string description;  // "the production file of sub-project 2 (Processing/project_areas.txt:5)"
};

// Where an output lands: the file when it exists, else the folder it would
// be made in and its last name.
struct output_key {
  file_identity id;
  std::string leaf;  // empty when the file exists

  friend bool operator==(const output_key&, const output_key&) = default;
};

struct output_entry {
  output_key key;
  std::string description;  // "the totl stage file of sub-project 1 (Processing/project_areas.txt:4)"
};

struct check_state {
  check_state(report& r, int seconds_per_pause) : out(r), pause_seconds(seconds_per_pause) {}

  report& out;
  int pause_seconds;  // the length of each of fuelswap's pauses

  // Processing/fuel_parameters.txt, one by one.
  std::optional<std::int16_t> numoils, numngas, numcoal, numfiles;
  // The sub-project count both programs go on with: half of an even
  // numfiles, an odd one as it is.
  std::optional<std::int16_t> n;
  bool odd_count = false;

  // The national tables of ghgtally, each once it has been read without a
  // fault: the midstream records as read, the factor tables with values 2-4
  // converted and their column totals, shares not yet formed.
  std::optional<accounting::overall_parameters> midstream;
  std::array<std::optional<accounting::factor_table>, 3> tables;  // oil, natural gas, coal
  // The rate table of fuelswap, once read without a fault.
  std::optional<fuelswap::substitution_rates> rates;

  std::vector<subproject> subprojects;
  std::vector<input_entry> inputs;
  std::vector<output_entry> outputs;

  // fuelswap's clock: the seconds paused so far on its course, up to the
  // first place where it would stop.
  long fuelswap_clock = 0;
  void fuelswap_pauses(long count) {
    if (!out.pauses.stop) fuelswap_clock += count * pause_seconds;
  }
  void fuelswap_stops_at(const location& where) {
    if (!out.pauses.stop) {
      out.pauses.stop = where;
      out.pauses.before_stop = fuelswap_clock;
    }
  }

  // Whether the check looks at what `p` reads and writes.
  bool checks_for(program_scope p) const noexcept { return out.checks_for(p); }

  // The findings, in their order, as concerning `concerns` (a finding that
  // already names one program keeps it).
  void add(std::vector<finding>& found, program_scope concerns = program_scope::both) {
    for (finding& f : found) {
      if (f.concerns == program_scope::both) f.concerns = concerns;
      out.add(std::move(f));
    }
    found.clear();
  }
};

// Reads one record of a file that fuelswap reads too: a record it cannot
// read cleanly stops fuelswap there (ghgtally as well, but only fuelswap's
// pauses are counted).
read_outcome read_stopping(check_state& c, input_file& file, const modelio::record_layout& layout,
                           std::span<const modelio::item_target> items,
                           std::span<const std::string_view> names, const record_need& need,
                           std::vector<finding>& found, std::string_view record_name = {});

// "Processing/project_areas.txt:5", for messages that point at another line.
std::string place(const location& where);

}  // namespace ghgcheck::detail
