// The catalogue of the input fields. Each published range is given in the
// unit of its column (docs/workspace.md, Units, with M = tonnes), converted
// from the source's own unit as its source text says; the midstream bands
// are computed from the example's national figures, so that they cannot
// drift from what they are said to be made of.

#include "ghgcheck/catalogue.hpp"

#include <array>
#include <stdexcept>

#include "accounting/factor_tables.hpp"
#include "wording.hpp"

namespace ghgcheck {
namespace {

using enum range_basis;

// The coal factor columns hold kg per short ton times this constant, 0.907185 in the texts below.
// It scales both the coal slips and the limits of the three coal factor rows, so figures and
// limits stay in one unit: mixed (electric power) coal at 1,885 kg per short ton stands in the
// column as about 1,710. A new coal limit quoted in kg per short ton has to be multiplied by it
// too.
constexpr double coal_rule = static_cast<double>(accounting::coal_factor_divisor);

// The units a factor is most often entered in by mistake, each with what
// turns it into the column's unit. The heat contents are the Hub's: 0.138
// MMBtu per gallon of distillate fuel oil, 1.028 MMBtu per Mcf of natural
// gas, 19.73 MMBtu per short ton of mixed (electric power) coal.
constexpr std::array<unit_slip, 7> oil_slips{{
    {"t per barrel", 1000.0 / 42.0},
    {"kg per barrel", 1.0 / 42.0},
    {"kg per MMBtu", 0.138},
    {"kg per litre", 3.785411784},
    {"lb per US gallon", 0.45359237},
    {"g per US gallon", 0.001},
    {"g per MMBtu", 0.000138},
}};
constexpr std::array<unit_slip, 5> gas_slips{{
    {"kg per Mcf (or t per MMcf)", 0.001},
    {"kg per MMBtu", 0.001028},
    {"lb per Mcf", 0.00045359237},
    {"g per Mcf", 0.000001},
    {"g per MMBtu", 0.000001028},
}};
// Every multiplier ends in coal_rule because the column carries it. A figure per tonne takes it
// twice, once to become a figure per short ton and once for the column: 2,078 kg per tonne x
// 0.822985 is about 1,710. From kg per MMBtu the heat content comes in as well: 95.5 x 19.73 x
// 0.907185 is about 1,709. If the heat content of mixed coal is changed, only that row moves.
constexpr std::array<unit_slip, 6> coal_slips{{
    {"kg per short ton not multiplied by 0.907185", coal_rule},
    {"kg per tonne (it takes 0.907185 twice, 0.822985)", coal_rule* coal_rule},
    {"lb per short ton", 0.45359237 * coal_rule},
    {"t per short ton", 1000.0 * coal_rule},
    {"kg per MMBtu", 19.73 * coal_rule},
    {"g per short ton", 0.001 * coal_rule},
}};

// Cited by the three CO2 factor rows, whose limits come from the Hub alone.
constexpr std::string_view hub = "EPA GHG Emission Factors Hub, 2024 edition";
// Cited by the CH4 and N2O factor rows, whose texts build their ranges from figures in g per MMBtu
// that Table C-2 also gives.
constexpr std::string_view hub_c2 = "EPA GHG Emission Factors Hub, 2024 edition; 40 CFR 98 Table C-2";
// Shared by the six rows of produced amounts and onsite emissions. The codes are typed here as
// text, so a code renamed elsewhere has to be renamed here by hand.
constexpr std::string_view series_checks = "GC502, GC507 (its series); GC501, GC506 (per unit of energy)";
// Explains why those six rows have the basis none: a sub-project may be of any size, so no fixed
// range fits its yearly amounts.
constexpr std::string_view series_text =
    "nothing published for one sub-project: judged against its own series (the running median of five years)";

// Kilograms of a midstream gas per unit of national output, from the
// example's line: millions (or thousands, for N2O) of tonnes over thousands
// of units.
constexpr double per_unit(double national_mass, double tonnes_per_mass_unit, double national_output) {
  // The first 1000 turns tonnes into kilograms, the second turns thousands of units into units.
  // They cancel, but are written out so that each side can be checked against its unit. An output
  // of 0 in one of the constants below would not compile, since a division by zero is no constant
  // expression.
  return national_mass * tonnes_per_mass_unit * 1000.0 / (national_output * 1000.0);
}
// The band is symmetric by ratio, not by difference, so its lower end stays above 0 for any
// positive centre. A centre of 0 would give a band from 0 to 0 that only 0 itself could meet.
constexpr double low_of(double centre) { return centre / midstream_band; }
constexpr double high_of(double centre) { return centre * midstream_band; }

// 178.9 Mt over 6,022,500 thousand barrels is 1.789e11 kg over 6.0225e9 barrels, about 29.7 kg per
// barrel. At 3 times either way the band runs from about 9.9 to 89.1.
constexpr double oil_co2 = per_unit(178.9, 1e6, 6022500.0);
constexpr double oil_ch4 = per_unit(0.7, 1e6, 6022500.0);
// N2O is given in thousands of tonnes, hence 1e3 where CO2 and CH4 take 1e6: 0.4 kt comes to about
// 0.000066 kg per barrel. With 1e6 the band would lie a thousand times too high.
constexpr double oil_n2o = per_unit(0.4, 1e3, 6022500.0);
// About 1.01 kg per Mcf. The midstream intensities of gas are in kg, while the gas factor columns
// are in tonnes per Mcf, so the two cannot be compared without a factor of 1000.
constexpr double gas_co2 = per_unit(34.5, 1e6, 34000000.0);
constexpr double gas_ch4 = per_unit(6.6, 1e6, 34000000.0);
constexpr double gas_n2o = per_unit(0.1, 1e3, 34000000.0);
// About 2.97 kg per short ton. Unlike the coal factors, this is not multiplied by coal_rule. Coal
// has no N2O constant here: its row in the table has the basis none.
constexpr double coal_co2 = per_unit(2.1, 1e6, 706300.0);
constexpr double coal_ch4 = per_unit(2.3, 1e6, 706300.0);

// The figures and the "3 times" in this text are typed by hand and do not follow the constants
// above. A change to the per_unit arguments or to midstream_band must be repeated here, and
// likewise in the gas and coal texts and in midstream_band_citation.
constexpr std::string_view refining =
    "plausibility band, 3 times either way around the example's 178.9 Mt CO2, 0.7 Mt CH4, 0.4 kt N2O over "
    "6,022,500 thousand barrels (US national inventory, petroleum refining; edition not checked here)";
constexpr std::string_view gas_systems =
    "plausibility band, 3 times either way around the example's 34.5 Mt CO2, 6.6 Mt CH4, 0.1 kt N2O over "
    "34,000,000 thousand Mcf (US national inventory, natural gas systems; edition not checked here)";
constexpr std::string_view coal_mining =
    "plausibility band, 3 times either way around the example's 2.1 Mt CO2, 2.3 Mt CH4 over 706,300 thousand "
    "short tons (US national inventory, coal mining and processing; edition not checked here)";
// Names no fuel and no figure, so that the eight midstream bands can share it; the figures stand
// in the longer text beside it in each row.
constexpr std::string_view midstream_band_citation =
    "a plausibility band, 3 times either way around the US national inventory's figures of the example";

// clang-format off
const std::array<catalogue_entry, 39> entries{{
    // The control and parameter files, as ghgtally reads them.
    {"Processing/overall_parameters.txt", "1-5", "national midstream CO2", "millions of tonnes (Mt)", none, 0, 0, "",
     "judged as an intensity per unit of national output (below)", "GC505", {}},
    {"Processing/overall_parameters.txt", "6-10", "national midstream CH4", "millions of tonnes (Mt)", none, 0, 0, "",
     "judged as an intensity per unit of national output (below)", "GC505", {}},
    {"Processing/overall_parameters.txt", "11-15", "national midstream N2O", "thousands of tonnes (kt)", none, 0, 0, "",
     "judged as an intensity per unit of national output (below)", "GC505", {}},
    {"Processing/overall_parameters.txt", "16-24", "national output",
     "thousands of barrels (line 1), of Mcf (line 2), of short tons (line 3)", none, 0, 0, "",
     "not 0; judged through the intensities (below)", "GC402, GC505", {}},
    {"Processing/overall_parameters.txt", "25-30", "share left out of downstream", "a fraction", band, 0, 1, "",
     "a share: 0 to 1", "GC403", {}},
    {"Processing/overall_parameters.txt", "1-5 over 16-24, line 1", "oil midstream CO2 intensity", "kg per barrel",
     band, low_of(oil_co2), high_of(oil_co2), midstream_band_citation, refining, "GC505", {}},
    {"Processing/overall_parameters.txt", "6-10 over 16-24, line 1", "oil midstream CH4 intensity", "kg per barrel",
     band, low_of(oil_ch4), high_of(oil_ch4), midstream_band_citation, refining, "GC505", {}},
    {"Processing/overall_parameters.txt", "11-15 over 16-24, line 1", "oil midstream N2O intensity", "kg per barrel",
     band, low_of(oil_n2o), high_of(oil_n2o), midstream_band_citation, refining, "GC505", {}},
    {"Processing/overall_parameters.txt", "1-5 over 16-24, line 2", "natural gas midstream CO2 intensity", "kg per Mcf",
     band, low_of(gas_co2), high_of(gas_co2), midstream_band_citation, gas_systems, "GC505", {}},
    {"Processing/overall_parameters.txt", "6-10 over 16-24, line 2", "natural gas midstream CH4 intensity", "kg per Mcf",
     band, low_of(gas_ch4), high_of(gas_ch4), midstream_band_citation, gas_systems, "GC505", {}},
    {"Processing/overall_parameters.txt", "11-15 over 16-24, line 2", "natural gas midstream N2O intensity", "kg per Mcf",
     band, low_of(gas_n2o), high_of(gas_n2o), midstream_band_citation, gas_systems, "GC505", {}},
    {"Processing/overall_parameters.txt", "1-5 over 16-24, line 3", "coal midstream CO2 intensity", "kg per short ton",
     band, low_of(coal_co2), high_of(coal_co2), midstream_band_citation, coal_mining, "GC505", {}},
    {"Processing/overall_parameters.txt", "6-10 over 16-24, line 3", "coal midstream CH4 intensity", "kg per short ton",
     band, low_of(coal_ch4), high_of(coal_ch4), midstream_band_citation, coal_mining, "GC505", {}},
    {"Processing/overall_parameters.txt", "11-15 over 16-24, line 3", "coal midstream N2O intensity", "kg per short ton",
     none, 0, 0, "", "0 in the example's inventory figures: no band, not judged", "", {}},
    {"Processing/substitution_rates.txt", "14-19, 20-25, 26-31", "percentages of oil, gas, coal energy", "per cent",
     band, 0, 100, "", "shares of each produced fuel's energy: each column of data lines 1-5 sums to 100", "GC404", {}},
    // The factor tables.
    {"Processing/consemis_oils.txt", "23-29", "oil national consumption", "any, the same on every row", none, 0, 0, "",
     "only the rows' proportions count; the column must not sum to 0", "GC401", {}},
    {"Processing/consemis_oils.txt", "30-37", "oil CO2 factor", "kg per US gallon", published, 4.05, 14.64, hub,
     "EPA GHG Emission Factors Hub, 2024 edition, Table 1: ethane 4.05 to petroleum coke 14.64 (distillate fuel oil "
     "No. 2 10.21)", "GC503, GC504", oil_slips},
    {"Processing/consemis_oils.txt", "38-48", "oil CH4 factor", "kg per US gallon", published, 0.0001, 0.005, hub_c2,
     "stationary combustion 3 g/MMBtu for petroleum products (40 CFR 98 Table C-2; 0.0002 to 0.00045 kg per gallon), "
     "residential use about 10 g/MMBtu, mobile combustion up to about 0.005 kg per gallon (the residential and mobile "
     "figures not checked here against their source)", "GC503, GC504", oil_slips},
    {"Processing/consemis_oils.txt", "49-59", "oil N2O factor", "kg per US gallon", published, 0.00002, 0.002, hub_c2,
     "stationary combustion 0.6 g/MMBtu for petroleum products (40 CFR 98 Table C-2; 0.00004 to 0.00009 kg per "
     "gallon), mobile combustion up to about 0.002 kg per gallon (the mobile figures not checked here against their "
     "source)", "GC503, GC504", oil_slips},
    {"Processing/consemis_ngas.txt", "23-29", "natural gas national consumption", "any, the same on every row", none, 0,
     0, "", "only the rows' proportions count; the column must not sum to 0", "GC401", {}},
    {"Processing/consemis_ngas.txt", "30-37", "natural gas CO2 factor", "tonnes per Mcf", published, 0.050, 0.060, hub,
     "EPA GHG Emission Factors Hub, 2024 edition: 53.06 kg/MMBtu at 0.95 to 1.1 MMBtu per Mcf (1.028 on average)",
     "GC503, GC504", gas_slips},
    {"Processing/consemis_ngas.txt", "38-48", "natural gas CH4 factor", "tonnes per Mcf", published, 0.000001, 0.00001,
     hub_c2, "1 g/MMBtu (40 CFR 98 Table C-2) to about 5 g/MMBtu for residential and commercial use (EPA GHG Emission "
     "Factors Hub, 2024 edition; the residential figure not checked here against its source)", "GC503, GC504", gas_slips},
    {"Processing/consemis_ngas.txt", "49-59", "natural gas N2O factor", "tonnes per Mcf", published, 0.0000001,
     0.000001, hub_c2, "0.1 g/MMBtu (40 CFR 98 Table C-2) and up to 1 g/MMBtu in other uses (the upper figure not checked here "
     "against its source)", "GC503, GC504",
     gas_slips},
    {"Processing/consemis_coal.txt", "23-29", "coal national consumption", "any, the same on every row", none, 0, 0, "",
     "only the rows' proportions count; the column must not sum to 0", "GC401", {}},
    {"Processing/consemis_coal.txt", "30-37", "coal CO2 factor", accounting::coal_factor_unit, published,
     1388.6 * coal_rule, 2819.0 * coal_rule, hub,
     "EPA GHG Emission Factors Hub, 2024 edition, in kg per short ton: lignite 1,388.6 (97.72 kg/MMBtu x 14.21 "
     "MMBtu), sub-bituminous 1,676, bituminous 2,325, anthracite 2,602, mixed (electric power) 1,885, mixed "
     "(commercial) 2,016, mixed (industrial sector) 2,116, mixed (industrial coking) 2,468, coal coke 2,819 (24.80 "
     "MMBtu x 113.67 kg/MMBtu); times 0.907185", "GC503, GC504", coal_slips},
    {"Processing/consemis_coal.txt", "38-48", "coal CH4 factor", accounting::coal_factor_unit, published,
     0.0142 * coal_rule, 7.94 * coal_rule, hub_c2,
     "in kg per short ton: 11 g/MMBtu (EPA GHG Emission Factors Hub, 2024 edition; 40 CFR 98 Table C-2) gives "
     "lignite 0.156 to mixed (industrial coking) 0.289, mixed (electric power) 0.217; the energy industries' 1 "
     "g/MMBtu (40 CFR 98 Table C-2) gives lignite 0.0142; residential coal, 300 kg/TJ (IPCC 2006 Guidelines, vol. 2, "
     "Table 2.5; not checked here against its source), anthracite 7.94; times 0.907185", "GC503, GC504",
     coal_slips},
    {"Processing/consemis_coal.txt", "49-59", "coal N2O factor", accounting::coal_factor_unit, published,
     0.0227 * coal_rule, 0.042 * coal_rule, hub_c2,
     "in kg per short ton: 1.6 g/MMBtu (EPA GHG Emission Factors Hub, 2024 edition; 40 CFR 98 Table C-2) gives "
     "lignite 0.0227 to mixed (industrial coking) 0.042; times 0.907185", "GC503, GC504", coal_slips},
    // Each sub-project's files.
    {"production files", "5-17", "oil produced", "barrels (of 42 US gallons)", none, 0, 0, "", series_text,
     series_checks, {}},
    {"production files", "18-30", "natural gas produced", "Mcf", none, 0, 0, "", series_text, series_checks, {}},
    {"production files", "31-43", "coal produced", "short tons", none, 0, 0, "", series_text, series_checks, {}},
    {"onsite-emission files", "5-17", "onsite CO2", "tonnes (M)", none, 0, 0, "", series_text, series_checks, {}},
    {"onsite-emission files", "18-30", "onsite CH4", "tonnes (M)", none, 0, 0, "", series_text, series_checks, {}},
    {"onsite-emission files", "31-43", "onsite N2O", "tonnes (M)", none, 0, 0, "", series_text, series_checks, {}},
    {"onsite-emission files", "5-17 over the energy produced", "onsite CO2 per unit of energy produced", "g CO2/MJ",
     band, 0.05, 50.0, "a plausibility band around the published upstream intensities",
     "plausibility band: from an electrified field to a heavy-oil one, beside the published CO2e below", "GC506", {}},
    {"onsite-emission files", "18-30 over the energy produced", "onsite CH4 per unit of energy produced", "g CH4/MJ",
     band, 0.0005, 2.0, "a plausibility band around the published upstream intensities",
     "plausibility band: 0.0125 to 50 g CO2e/MJ of methane alone", "GC506", {}},
    {"onsite-emission files", "31-43 over the energy produced", "onsite N2O per unit of energy produced", "g N2O/MJ",
     band, 0.0000001, 0.05, "a plausibility band around the published upstream intensities",
     "plausibility band: from fuel burnt on site (about 0.00005) to far above it", "GC506", {}},
    {"onsite-emission files", "all over the energy produced", "onsite CO2e per unit of energy produced", "g CO2e/MJ",
     published, 0.5, 50.0, "published upstream intensities of oil fields, gas supply and coal mining",
     "oil fields from about 1.5 to over 20, volume-weighted mean 10.3 (Masnadi et al., Science 361, 2018); gas supply "
     "and coal mining (methane included) within the same range; CO2 + 25 x CH4 + 298 x N2O", "GC501", {}},
    {"Processing/uncertainty.txt", "the ranges", "95 % range of a group", "per cent of the value", none, 0, 0, "",
     "nothing published: ghguncertainty's parser sets what it takes", "GC701", {}},
    {"Processing/numyears.txt, fuel_parameters.txt", "1-3, 1-2", "counts", "a count", none, 0, 0, "",
     "read as counts: the files and tables must hold as many records", "GC102, GC302", {}},
}};
// clang-format on

const catalogue_entry& find(std::string_view field) {
  // The whole field name has to match, so "onsite CO2" does not find "onsite CO2 per unit of
  // energy produced". The first match wins, which means a field that is looked up must have a name
  // of its own in the table.
  for (const catalogue_entry& e : entries)
    if (e.field == field) return e;
  // Reached when a name put together by the functions below has no row, for instance after a field
  // was reworded in the table alone. The compiler cannot notice that; it shows only when the
  // lookup runs.
  throw std::logic_error("no catalogue entry for " + std::string(field));
}

// The position is the index callers pass as table or fuel, and the words are the ones that begin
// the field names. Reordering them would silently return another fuel's range.
constexpr std::array<std::string_view, 3> fuel_words{"oil", "natural gas", "coal"};
// CO2e, index 3, has a row only among the onsite intensities. Asking for it as a factor or a
// midstream intensity passes at() and then throws in find.
constexpr std::array<std::string_view, 4> gas_words{"CO2", "CH4", "N2O", "CO2e"};

// The limits are printed only for rows that have a basis; in rows without one they are 0 as
// placeholders, and "0 to 0" would read as a real range.
std::string range_cell(const catalogue_entry& e) {
  switch (e.basis) {
    case published: return detail::plain(e.low) + " to " + detail::plain(e.high) + " (published)";
    case band: return detail::plain(e.low) + " to " + detail::plain(e.high) + " (plausibility band)";
    case none: break;
  }
  // Stands outside the switch, which has no default, so that compilers that warn about unhandled
  // enumerators can point here when a basis is added.
  return "none";
}

}  // namespace

// The span refers to the static table, so it stays valid as long as the program runs, and its
// order is the order of the rows in catalogue_markdown.
std::span<const catalogue_entry> catalogue() { return entries; }

// Builds the field name from the two words: table 1 and gas 0 give "natural gas CO2 factor", whose
// range is 0.050 to 0.060 tonnes per Mcf. An index past the end of its word list throws
// std::out_of_range before any search.
const catalogue_entry& factor_entry(std::size_t table, std::size_t gas) {
  return find(std::string(fuel_words.at(table)) + " " + std::string(gas_words.at(gas)) + " factor");
}

// Fuel 2 with gas 2 does find a row, "coal midstream N2O intensity", but one with the basis none
// and limits of 0. A caller has to look at the basis before it compares a value with low and high.
const catalogue_entry& midstream_entry(std::size_t fuel, std::size_t gas) {
  return find(std::string(fuel_words.at(fuel)) + " midstream " + std::string(gas_words.at(gas)) + " intensity");
}

// The only one of the three lookups that accepts gas 3: it finds the CO2e row, 0.5 to 50 g per MJ,
// which is published, while the rows of the single gases are plausibility bands.
const catalogue_entry& onsite_entry(std::size_t gas) {
  return find("onsite " + std::string(gas_words.at(gas)) + " per unit of energy produced");
}

std::string catalogue_markdown() {
  std::string out =
      "| file | columns | field | unit | range | source, or how the band is made | checks |\n"
      "|---|---|---|---|---|---|---|\n";
  // The cells are written in the order of the header above, so a column added to one must be added
  // to the other. The texts go in unescaped: a '|' or a line feed in an entry would break its row.
  // The unit slips are not printed.
  for (const catalogue_entry& e : entries) {
    // An entry that no check judges, such as coal midstream N2O, has empty checks and shows "none"
    // instead of a blank cell.
    out += "| " + std::string(e.file) + " | " + std::string(e.columns) + " | " + std::string(e.field) + " | " +
           std::string(e.unit) + " | " + range_cell(e) + " | " + std::string(e.source) + " | " +
           (e.checks.empty() ? std::string("none") : std::string(e.checks)) + " |\n";
  }
  return out;
}

}  // namespace ghgcheck
