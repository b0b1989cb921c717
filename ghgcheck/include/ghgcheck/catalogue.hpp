#pragma once
// What every numeric field of the input files means: its unit, the range
// published for that unit (with its source and edition) or, where nothing
// is published, a plausibility band said to be one, and the checks that
// judge it. The checks take their ranges from here and quote them; the
// table in docs/ghgcheck.md (Catalogue of the input fields) is this one as
// catalogue_markdown() writes it, and a test holds the two together.

#include <span>
#include <string>
#include <string_view>

namespace ghgcheck {

enum class range_basis {
  published,  // low and high are what a published source gives for the unit
  band,       // nothing is published: low and high are a plausibility band
  none,       // no range: the field is judged by rules only (the checks say which)
};

// A unit a field may hold by mistake, and what turns a value in it into the
// field's unit (0.4288 t per barrel x 1000 / 42 = 10.21 kg per US gallon).
struct unit_slip {
  std::string_view unit;  // "t per barrel"
  double into_field = 1.0;
};

struct catalogue_entry {
  std::string_view file;     // "Processing/consemis_oils.txt", or "production files"
  std::string_view columns;  // "30-37", or "from 1-5 and 16-24" for a derived figure
  std::string_view field;    // "oil CO2 factor"
  std::string_view unit;     // "kg per US gallon"
  range_basis basis = range_basis::none;
  double low = 0.0;  // the range in `unit`, when basis is not none
  double high = 0.0;
  std::string_view citation;           // short, for the findings: "EPA GHG Emission Factors Hub, 2024 edition"
  std::string_view source;             // for the docs: the figures behind the range, or how the band is made
  std::string_view checks;             // "GC503, GC504"
  std::span<const unit_slip> slips{};  // the slips the checks name, most likely first
};

// How far beyond a published range a factor lies before it is a warning
// (GC504): a fifth of the range's end either way, so that the spread of
// real tables passes and a slip of units (a factor of 2.2 or more) does not.
inline constexpr double published_margin = 1.2;
// How far beyond it a factor or an intensity is flagged as far outside
// (GC503, GC501): where a slip of a decimal point or of t for kg lands.
inline constexpr double far_margin = 10.0;
// The plausibility band of a national midstream intensity: this many times
// either way around the example's national figures.
inline constexpr double midstream_band = 3.0;
// A year this many times or more off its series' running median is a spike
// (GC502); a change this large between two years that lasts is a step (GC507).
inline constexpr double series_ratio = 5.0;

// Every entry, file by file in the order the programs read them.
std::span<const catalogue_entry> catalogue();

// The entry for the factor of `gas` (0 CO2, 1 CH4, 2 N2O) of table `table`
// (0 oil, 1 natural gas, 2 coal).
const catalogue_entry& factor_entry(std::size_t table, std::size_t gas);
// The national midstream intensity of `gas` of fuel `fuel` (0 oil, 1 natural gas, 2 coal).
const catalogue_entry& midstream_entry(std::size_t fuel, std::size_t gas);
// A sub-project's onsite CO2e (gas 3) or one gas (0-2) per unit of energy produced.
const catalogue_entry& onsite_entry(std::size_t gas);

// The catalogue as the Markdown table of docs/ghgcheck.md.
std::string catalogue_markdown();

}  // namespace ghgcheck
