#pragma once
// The stage files of every sub-project of a working directory, read back as
// ghgtally wrote them: the control files as both programs read them, each
// sub-project's four files named by ghgtally's own rule, numyears(k) records
// from each. Every field is kept as the text written in its 14 columns, and
// beside it the value the F rules read from that text:
//   "     15373099." -> number 15373099
//   "      Infinity" -> infinite       "           NaN" -> not_a_number
//   "**************" -> too_wide (the value did not fit its field)
//   "         12x4." -> unreadable
// Paths are relative to the working directory. A missing or unreadable
// control file is a modelio::model_error that names the file, the record and
// the cause; so is a stage file that cannot be opened, or a stage record that
// is not whole. A stage file that ends before numyears records, or is not
// there at all, is what a run that stopped leaves: the years it holds are
// kept, and the sub-project is incomplete. Only when no stage file of any
// sub-project is there (ghgtally not run) is a missing one an error.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modelio/error.hpp"
#include "modelio/workspace_files.hpp"
#include "modelio/fixed_text.hpp"
#include "modelio/layout.hpp"

namespace ghgreport {

// The four values of a stage record, in record order.
enum class gas : std::uint8_t {
  co2e,
  co2,
  ch4,
  n2o
};
inline constexpr std::array<gas, 4> gases{gas::co2e, gas::co2, gas::ch4, gas::n2o};
std::string_view gas_label(gas g) noexcept;  // "CO2e", "CO2", "CH4", "N2O"

// Stage names as the report writes them: "total", "upstream", ...
using modelio::stage_name;

enum class value_kind : std::uint8_t {
  number,        // finite
  infinite,      // Infinity or -Infinity
  not_a_number,  // NaN
  too_wide,      // asterisks only
  unreadable,    // anything else the F rules refuse
};

// The columns of one value of a stage record (F14.0).
inline constexpr auto stage_field_width = static_cast<std::size_t>(modelio::stage_format.field_width(1));

struct stage_value {
  modelio::fixed_text<stage_field_width> field;  // the columns as written
  float value = 0.0f;                            // what the F rules read; 0 when unreadable
  value_kind kind = value_kind::number;

  bool is_number() const noexcept { return kind == value_kind::number; }
  // The field without its leading and trailing blanks.
  std::string_view text() const noexcept;
};

// Reads one field's columns: the text kept, the value by modelio's F reader.
stage_value read_stage_value(std::string_view columns) noexcept;

// What a value that is not a number is, in words: "Infinity", "too wide for
// its field (asterisks)", ...
std::string_view kind_words(value_kind kind) noexcept;

struct stage_year {
  modelio::text4 year;                // as written, never converted
  std::array<stage_value, 4> values;  // by gas: CO2e, CO2, CH4, N2O

  const stage_value& operator[](gas g) const noexcept { return values[static_cast<std::size_t>(g)]; }
};

struct stage_series {
  modelio::text24 filename;       // named after the production file
  std::vector<stage_year> years;  // the first numyears records, in file order, or fewer
  bool missing = false;           // the file is not there
};

struct subproject_stages {
  int number = 0;  // 1-based position in the control files
  modelio::text24 prodfilename;
  std::string tag;                     // its key beside the number (modelio/subproject_tag.hpp)
  std::string name;                    // its display name (modelio/display_names.hpp); empty when none
  modelio::text24 onemfilename;        // its onsite-emission file, not read here
  std::array<stage_series, 4> stages;  // by modelio::stage: total, upstream, midstream, downstream
  std::int32_t asked_years = 0;        // its line of numyears.txt

  const stage_series& operator[](modelio::stage s) const noexcept {
    return stages[static_cast<std::size_t>(s)];
  }
  // The years all four files hold, paired by position.
  std::size_t year_count() const noexcept {
    std::size_t n = stages[0].years.size();
    for (const stage_series& series : stages) n = std::min(n, series.years.size());
    return n;
  }
  // Fewer years than numyears.txt asks, or a stage file missing: the run
  // that wrote them stopped.
  bool incomplete() const noexcept {
    bool missing = false;
    for (const stage_series& series : stages) missing = missing || series.missing;
    return missing || (asked_years > 0 && year_count() < static_cast<std::size_t>(asked_years));
  }
};

// "incomplete: 4 of 10 years, run ghgtally again"; with the place of an
// input error that stops the run (findings.hpp), which running it again does
// not cure:
//   "incomplete: 4 of 10 years, fix the input (Production/prod_a.txt:5) and run ghgtally again"
std::string incomplete_words(const subproject_stages& subproject, std::string_view input_error = {});

struct workspace_stages {
  std::int16_t numfiles = 0;
  // An odd numfiles: like ghgtally, numfiles sub-projects are read.
  bool odd_count = false;
  std::vector<subproject_stages> subprojects;
};

// The stage record's columns, every field read as text: ghgtally's
// "(A4,F14.0,F14.0,F14.0,F14.0)" with its F fields turned into A fields of the
// same width, so that nothing written is lost or refused.
const modelio::record_layout& stage_text_layout();

// Opens the stage file `name` (trailing blanks dropped) of sub-project k
// (1-based) and reads `numyears` records, as line k of numyears.txt asks,
// or as many as it holds when it ends before them; none when numyears is zero
// or less, or when the file is not there (`missing`). A file that cannot be
// opened is a model_error. Every record is ghgtally's, exactly 60 columns:
// the reading stops at the first one cut short (a run stopped while writing
// it) or too long, and gives the whole records before it with the problem,
// which names the file and the record.
struct stage_file_reading {
  stage_series series;                          // the records read whole
  std::optional<modelio::model_error> problem;  // a record not whole, or unreadable
};
stage_file_reading read_stage_file(const modelio::text24& name, std::int32_t numyears, std::size_t k);

// The same, with the problem as the model_error it is.
stage_series read_stage_series(const modelio::text24& name, std::int32_t numyears, std::size_t k);

// The whole working directory, from its control files.
workspace_stages read_workspace_stages();

// Its sub-projects as the control files list them, with their tags and the
// names of their stage files, none of which is read: what findings are
// sorted to (findings.hpp) where there are no results to report.
workspace_stages read_workspace_names();

}  // namespace ghgreport
