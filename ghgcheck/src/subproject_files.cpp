// The files of every sub-project, in the order the programs meet them: the
// production file, the onsite-emission file, the four stage files and the
// substituted-production file it names, then year by year the production
// record, the onsite-emission record, and what the year would write.

#include <algorithm>
#include <array>
#include <string>

#include "checks.hpp"
#include "plausibility.hpp"
#include "fuelswap/rates.hpp"
#include "fuelswap/substitution.hpp"
#include "accounting/factor_tables.hpp"
#include "accounting/midstream.hpp"
#include "modelio/output_clashes.hpp"
#include "modelio/workspace.hpp"

namespace ghgcheck::detail {
namespace {

// One annual file of a sub-project, read as far as the programs read it.
struct annual_file {
  bool opened = false;
  std::optional<file_identity> identity;
  std::vector<finding> open_findings;
  // One entry per position read: the record when all its fields were read,
  // and the findings of that position (its bad fields, or the missing record).
  std::vector<std::optional<modelio::annual_record>> records;
  std::vector<std::vector<finding>> findings;
};

annual_file read_annual_file(check_state& c, std::string_view name, std::string_view role,
                             const location& named_at, std::span<const std::string_view> fields,
                             const subproject& s) {
  annual_file result;
  input_file file(name, role, named_at, result.open_findings, c.out);
  file.expect_years();
  result.opened = file.is_open();
  result.identity = file.identity();
  if (file.is_open() && s.numyears) {
    const record_need need{*s.numyears, place(s.numyears_at) + " gives " + counted(*s.numyears, "year")};
    for (std::int32_t i = 0; i < *s.numyears; ++i) {
      modelio::annual_record r;
      std::vector<finding> found;
      const read_outcome outcome =
          file.read(modelio::annual_layout(), modelio::annual_items(r), fields, need, found);
      result.records.push_back(outcome == read_outcome::read ? std::optional(r) : std::nullopt);
      result.findings.push_back(std::move(found));
      if (outcome == read_outcome::missing) break;
    }
    for (finding& f : file.survey_findings()) {
      const auto position = static_cast<std::size_t>(f.where.line - 1);
      result.findings[std::min(position, result.findings.size() - 1)].push_back(std::move(f));
    }
  }
  file.close();
  return result;
}

void add_input(check_state& c, std::string_view name, std::string description) {
  if (const auto id = identity_of(name)) c.inputs.push_back({*id, std::move(description)});
}

// Every file either program reads, and those the other programs read, so
// that an output can be told to be one.
void gather_inputs(check_state& c) {
  const auto control = [&](std::string_view path, std::string_view what) {
    add_input(c, path, std::string(what) + " " + quoted(path));
  };
  control(modelio::fuel_parameters_path, "the count file");
  control(modelio::overall_parameters_path, "the midstream parameter file");
  for (const modelio::fuel fuel : modelio::fuels)
    control(modelio::factor_table_of(fuel).path, "the factor table");
  control(modelio::substitution_rates_path, "the substitution rate table");
  control(modelio::project_areas_path, "the file list");
  control(modelio::numyears_path, "the year-count file");
  control(modelio::uncertainty_path, "the uncertainty group file");
  control(modelio::uncertainty_csv_path, "the uncertainty results");
  control(modelio::drivers_csv_path, "the uncertainty drivers");
  control(modelio::trend_csv_path, "the uncertainty trends");
  for (std::size_t k = 0; k < c.subprojects.size(); ++k) {
    const subproject& s = c.subprojects[k];
    if (s.prodfilename)
      add_input(c, s.prodfilename->trimmed(), input_description("production file", k, s.prod_at));
    if (s.onemfilename)
      add_input(c, s.onemfilename->trimmed(), input_description("onsite-emission file", k, s.onem_at));
  }
}

// The first position whose production and onsite-emission years differ, and
// how many positions differ.
struct year_mismatch {
  std::size_t first = 0;
  std::size_t count = 0;
  std::size_t compared = 0;
};

// A sub-project's name as its file names show it: the part after the
// folder, with or without a leading tag word ("onem_", "prod_").
std::string_view leaf_of(std::string_view name) {
  const auto slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}
std::string_view untagged(std::string_view leaf) {
  const auto underscore = leaf.find('_');
  return underscore == std::string_view::npos ? leaf : leaf.substr(underscore + 1);
}

// The onsite-emission and the production name of a sub-project look like
// one sub-project's when their parts after the folder agree, tag words aside:
// "Onsite/onem_bakk.txt" with "Production/prod_bakk.txt", but not
// "Onsite/onem_ilbc.txt" with "Production/prod_mrcl.txt".
void warn_of_unpaired_names(check_state& c, const subproject& s, std::string_view onemname, std::string_view prodname) {
  const std::string_view onsite = leaf_of(onemname);
  const std::string_view production = leaf_of(prodname);
  for (const std::string_view a : {onsite, untagged(onsite)})
    for (const std::string_view b : {production, untagged(production)})
      if (a == b) return;
  std::string_view a = untagged(onsite);
  std::string_view b = untagged(production);
  const auto dot_a = a.rfind('.');
  const auto dot_b = b.rfind('.');
  if (dot_a != std::string_view::npos && dot_b != std::string_view::npos && a.substr(dot_a) == b.substr(dot_b)) {
    a = a.substr(0, dot_a);
    b = b.substr(0, dot_b);
  }
  c.out.add(kinds::names_differ, s.onem_at,
            "onsite-emission file " + quoted(onemname) + " is paired with production file " + quoted(prodname) +
                " (" + place(s.prod_at) + "), but their names differ after the folder (" + quoted(a) + " and " +
                quoted(b) + "): are these the same sub-project? ghgtally pairs the two halves of the list in " +
                "order; list the names in the same order in both halves",
            program_scope::ghgtally);
}

// The stage tag's columns, and the column just before them, where a name's
// folder must end for the tag to land after it.
constexpr std::size_t folder_end_column = modelio::stage_tag_column - 1;
constexpr std::size_t last_tag_column = modelio::stage_tag_column + modelio::stage_tag(modelio::stage::total).size() - 1;

year_mismatch compare_years(const annual_file& production, const annual_file& onsite) {
  year_mismatch m;
  for (std::size_t i = 0; i < production.records.size() && i < onsite.records.size(); ++i) {
    const auto& p = production.records[i];
    const auto& o = onsite.records[i];
    if (!p || !o) continue;
    ++m.compared;
    if (p->year == o->year) continue;
    if (m.count == 0) m.first = i;
    ++m.count;
  }
  return m;
}

// Both programs open the production file first: fuelswap pauses after its
// line, or stops there.
annual_file open_production(check_state& c, const subproject& s) {
  annual_file production = read_annual_file(c, s.prodfilename->trimmed(), "production file", s.prod_at,
                                            modelio::production_record.names(), s);
  c.add(production.open_findings);
  if (production.opened)
    c.fuelswap_pauses(modelio::pauses_after_production_opened);
  else
    c.fuelswap_stops_at(s.prod_at);
  return production;
}

// ghgtally opens the onsite-emission file while the production file is
// open; fuelswap never opens it.
annual_file open_onsite(check_state& c, const subproject& s, const annual_file& production) {
  if (!c.checks_for(program_scope::ghgtally)) return {};
  const std::string_view onemname = s.onemfilename->trimmed();
  if (production.identity && identity_of(onemname) == production.identity) {
    c.out.add(kinds::onsite_is_production, s.onem_at,
              "onsite-emission file " + quoted(onemname) + " is the production file of this sub-project (" +
                  place(s.prod_at) + "): ghgtally stops when it opens it a second time",
              program_scope::ghgtally);
    return {};
  }
  annual_file onsite = read_annual_file(c, onemname, "onsite-emission file", s.onem_at,
                                        modelio::onsite_record.names(), s);
  c.add(onsite.open_findings, program_scope::ghgtally);
  return onsite;
}

// The stage tag takes the columns from stage_tag_column on: meant for a
// name whose folder ends just before it ("Production/prod_a.txt"). Any other
// shape puts the tag inside the folder or the file name, and a swapped pair
// of lists shows this way too.
void check_stage_tag_place(std::size_t k, const subproject& s, std::vector<finding>& found) {
  const std::string_view prodname = s.prodfilename->trimmed();
  const std::string_view onemname = s.onemfilename->trimmed();
  const auto folder_before_tag = [](const modelio::text24& name) {
    return name.trimmed().size() > folder_end_column && name.chars[folder_end_column - 1] == '/';
  };
  if (prodname.size() <= folder_end_column || folder_before_tag(*s.prodfilename)) return;
  const std::string total_stage_file(modelio::stage_file_name(*s.prodfilename, modelio::stage::total).trimmed());
  if (folder_before_tag(*s.onemfilename)) {
    // The shape of a production name in the onsite-emission half and the
    // reverse: every stage file would be named inside the wrong names, and
    // each half read as the other.
    add_finding(found, kinds::lists_swapped, s.onem_at,
                "the two halves of " + std::string(modelio::project_areas_path) + " look swapped: " +
                    quoted(onemname) + " is read as the onsite-emission file of sub-project " +
                    std::to_string(k + 1) + ", and " + quoted(prodname) + " (" + place(s.prod_at) +
                    ") as its production file, whose total stage file would be " + quoted(total_stage_file) +
                    "; list all onsite-emission names first, then all production names");
    return;
  }
  const std::string folder_end = std::to_string(folder_end_column);
  add_finding(found, kinds::tag_inside_name, s.prod_at,
              "production file name " + quoted(prodname) + " has no '/' in column " + folder_end +
                  ", so the stage tag in columns " + std::to_string(modelio::stage_tag_column) + "-" +
                  std::to_string(last_tag_column) + " lands inside a name: its total stage file would be " +
                  quoted(total_stage_file) + "; keep the folder in columns 1-" + folder_end +
                  " (Production/prod_NAME.txt), or, if the production names " +
                  "come first in the list, put the onsite-emission names first");
}

// The inputs a sub-project holds open while its outputs are opened: the
// production file first, then the onsite-emission file.
std::vector<input_entry> open_inputs_of(std::size_t k, const subproject& s, const annual_file& production,
                                        const annual_file& onsite) {
  std::vector<input_entry> open_inputs;
  if (production.identity)
    open_inputs.push_back({*production.identity, input_description("production file", k, s.prod_at)});
  if (onsite.identity)
    open_inputs.push_back({*onsite.identity, input_description("onsite-emission file", k, s.onem_at)});
  return open_inputs;
}

// ghgtally's four stage files, opened while both inputs are open.
void check_stage_files(check_state& c, std::size_t k, const subproject& s, const std::vector<input_entry>& open_inputs) {
  if (!c.checks_for(program_scope::ghgtally)) return;
  std::vector<finding> found;
  check_stage_tag_place(k, s, found);
  for (const modelio::stage stage : modelio::stages) {
    const std::string role = std::string(modelio::stage_tag(stage)) + " stage file";
    check_output(c, modelio::stage_file_name(*s.prodfilename, stage).trimmed(), {role, "ghgtally"}, k, s.prod_at,
                 open_inputs, found);
  }
  c.add(found, program_scope::ghgtally);
}

// fuelswap's substituted-production file, opened while the production file
// is open (it holds that file alone): fuelswap pauses after its line, or
// stops there.
void check_substitute_file(check_state& c, std::size_t k, const subproject& s, const modelio::text31& outfilename,
                           const std::vector<input_entry>& open_inputs, const annual_file& production) {
  if (!c.checks_for(program_scope::fuelswap)) {
    // ghgtally never writes it.
    c.fuelswap_stops_at(s.prod_at);
    return;
  }
  std::vector<finding> found;
  bool output_opens = false;
  const std::string_view prodname = s.prodfilename->trimmed();
  if (outfilename.trimmed() == modelio::text31(modelio::substitutes_directory).trimmed()) {
    add_finding(found, kinds::output_unwritable, s.prod_at,
                "production file name " + quoted(prodname) + " has " +
                    counted(static_cast<long>(prodname.size()), "character") + ": with " +
                    std::to_string(modelio::substitute_name_column - 1) +
                    " or fewer its substituted-production file name is " + quoted(outfilename.trimmed()) +
                    ", the directory itself, and fuelswap stops when it opens it");
  } else {
    std::vector<input_entry> open_for_fuelswap;
    if (production.identity) open_for_fuelswap.push_back(open_inputs.front());
    output_opens = check_output(c, outfilename.trimmed(), {"substituted-production file", "fuelswap"}, k,
                                s.prod_at, open_for_fuelswap, found);
  }
  c.add(found, program_scope::fuelswap);
  if (output_opens)
    c.fuelswap_pauses(modelio::pauses_after_output_opened);
  else
    c.fuelswap_stops_at(s.prod_at);
}

// The first position whose years differ, with how many do.
void warn_of_differing_years(check_state& c, const subproject& s, std::size_t i, const annual_file& production,
                             const annual_file& onsite, const year_mismatch& mismatch) {
  const std::string prodname(s.prodfilename->trimmed());
  const auto line = static_cast<long>(i) + 1;
  c.out.add(kinds::years_differ, {std::string(s.onemfilename->trimmed()), line, 1},
            "year " + quoted(onsite.records[i]->year.view()) + " differs from " +
                quoted(production.records[i]->year.view()) + " at " + place({prodname, line, 1}) +
                ", the production record it is paired with (ghgtally writes the production year); "
                "years differ in " +
                std::to_string(mismatch.count) + " of " + std::to_string(mismatch.compared) + " positions",
            program_scope::ghgtally);
}

// The first year whose values output `o` (a stage file, or the
// substituted-production file after them) would not write as numbers, with
// how many years would.
void report_value_trouble(check_state& c, const subproject& s, std::size_t i, std::size_t o, const value_trouble& t,
                          const annual_file& production, const modelio::text31& outfilename,
                          std::size_t positions) {
  const bool stage_file = o < modelio::stages.size();
  const std::string written_to =
      stage_file ? std::string(modelio::stage_file_name(*s.prodfilename, modelio::stages[o]).trimmed())
                 : std::string(outfilename.trimmed());
  // The upstream values are the onsite-emission record's own.
  const std::string source(o == static_cast<std::size_t>(modelio::stage::upstream) ? s.onemfilename->trimmed()
                                                                                   : s.prodfilename->trimmed());
  const auto& year = production.records[i]->year;
  c.out.add(t.asterisks ? kinds::asterisks : kinds::not_finite, {source, static_cast<long>(i) + 1, 1},
            "year " + quoted(year.view()) + " would be written to " + quoted(written_to) + " with " + t.fields +
                "; such values in " + std::to_string(t.years) + " of " +
                counted(static_cast<long>(positions), "year"),
            stage_file ? program_scope::ghgtally : program_scope::fuelswap);
}

// Year by year, in the order the programs read and write: the records'
// findings (moved out of the files), fuelswap's pauses, years that differ
// between the two files, and values that would not be written as numbers.
void check_years(check_state& c, const subproject& s, annual_file& production, annual_file& onsite,
                 const modelio::text31& outfilename) {
  const auto trouble = run_in_memory(c, production.records, onsite.records);
  const year_mismatch mismatch = compare_years(production, onsite);
  const std::size_t positions = std::max(production.records.size(), onsite.records.size());
  for (std::size_t i = 0; i < positions; ++i) {
    if (i < production.records.size()) {
      if (production.records[i])
        c.fuelswap_pauses(modelio::pauses_per_year);
      else if (!production.findings[i].empty())
        c.fuelswap_stops_at(production.findings[i].front().where);
      c.add(production.findings[i]);
    }
    if (i < onsite.records.size()) c.add(onsite.findings[i], program_scope::ghgtally);
    if (mismatch.count > 0 && mismatch.first == i) warn_of_differing_years(c, s, i, production, onsite, mismatch);
    for (std::size_t o = 0; o < output_count; ++o)
      if (trouble[o] && trouble[o]->first_year == i)
        report_value_trouble(c, s, i, o, *trouble[o], production, outfilename, positions);
  }
}

// What reads as written but is very likely not what was meant.
void check_plausibility(check_state& c, const subproject& s, const annual_file& production, const annual_file& onsite) {
  const std::string prodname(s.prodfilename->trimmed());
  const std::string onemname(s.onemfilename->trimmed());
  std::vector<finding> implausible = check_series(production.records, modelio::production_record.names(), prodname);
  c.add(implausible);
  if (!c.checks_for(program_scope::ghgtally)) return;
  implausible = check_onsite_intensity(production.records, onsite.records, onemname);
  std::vector<finding> series = check_series(onsite.records, modelio::onsite_record.names(), onemname);
  implausible.insert(implausible.end(), std::make_move_iterator(series.begin()), std::make_move_iterator(series.end()));
  c.add(implausible, program_scope::ghgtally);
}

// A sub-project as both programs meet it, file by file and year by year.
void check_subproject(check_state& c, std::size_t k) {
  const subproject& s = c.subprojects[k];
  if (!s.prodfilename || !s.onemfilename) return;  // the list ended before its names
  if (c.checks_for(program_scope::ghgtally))
    warn_of_unpaired_names(c, s, s.onemfilename->trimmed(), s.prodfilename->trimmed());
  annual_file production = open_production(c, s);
  annual_file onsite = open_onsite(c, s, production);
  const std::vector<input_entry> open_inputs = open_inputs_of(k, s, production, onsite);
  check_stage_files(c, k, s, open_inputs);
  const modelio::text31 outfilename = modelio::substitute_filename(*s.prodfilename);
  check_substitute_file(c, k, s, outfilename, open_inputs, production);
  check_years(c, s, production, onsite, outfilename);
  check_plausibility(c, s, production, onsite);
}

// fuelswap holds its outputs against its other files once the lists are
// read, before its first sub-project: a clash stops it there, at the
// sub-project whose output it is (whose error check_output gives).
void check_fuelswap_clashes(check_state& c) {
  modelio::project_areas areas;
  std::vector<std::size_t> listed;
  for (std::size_t k = 0; k < c.subprojects.size(); ++k) {
    const subproject& s = c.subprojects[k];
    if (!s.prodfilename) continue;
    areas.prodfilename.push_back(*s.prodfilename);
    areas.onemfilename.push_back(s.onemfilename.value_or(modelio::text24{}));
    areas.numyears.push_back(s.numyears.value_or(0));
    listed.push_back(k);
  }
  if (const auto clash = modelio::find_output_clash(modelio::fuelswap_files(areas), -1))
    c.fuelswap_stops_at(c.subprojects[listed[clash->subproject]].prod_at);
}

}  // namespace

void check_subprojects(check_state& c) {
  gather_inputs(c);
  check_fuelswap_clashes(c);
  for (std::size_t k = 0; k < c.subprojects.size(); ++k) check_subproject(c, k);
}

}  // namespace ghgcheck::detail
