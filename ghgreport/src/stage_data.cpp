// Reading the stage files back: the control files as both programs read
// them, ghgtally's naming rule, and every field kept as text beside its value.

#include "ghgreport/stage_data.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string>
#include <utility>

#include "modelio/error.hpp"
#include "modelio/display_names.hpp"
#include "modelio/fields.hpp"
#include "modelio/subproject_tag.hpp"
#include "modelio/whole_file.hpp"
#include "modelio/records.hpp"
#include "modelio/workspace.hpp"

namespace ghgreport {
namespace {

const modelio::record_layout& stage_real_layout() {
  return modelio::layout_of<modelio::stage_format>();
}

modelio::record_file open_stage_file(const modelio::text24& name) {
  const std::string path(name.trimmed());
  try {
    return modelio::open_file(path, modelio::file_status::old_file);
  } catch (const modelio::model_error& e) {
    // The usual reason is plain: the accounting has not been run yet.
    if (::access(path.c_str(), F_OK) != 0 && errno == ENOENT)
      modelio::fail(e.place(),
                    e.cause() + " (ghgtally writes this file: run it, or see whether it stopped early; ghgcheck tells why)");
    throw;
  }
}

// Not there at all, as before the run that would write it.
bool is_missing(const modelio::text24& name) {
  const std::string path(name.trimmed());
  return ::access(path.c_str(), F_OK) != 0 && errno == ENOENT;
}

}  // namespace

std::string_view gas_label(gas g) noexcept {
  switch (g) {
    case gas::co2e: return "CO2e";
    case gas::co2: return "CO2";
    case gas::ch4: return "CH4";
    case gas::n2o: break;
  }
  return "N2O";
}

std::string_view stage_value::text() const noexcept {
  std::string_view t = field.view();
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

stage_value read_stage_value(std::string_view columns) noexcept {
  stage_value v;
  v.field = modelio::fixed_text<stage_field_width>(columns);
  const int decimals = stage_real_layout().fields[1].decimals;
  const auto r = modelio::read_real_field(v.field.view(), decimals);
  if (!r.ok()) {
    const std::string_view t = v.text();
    const bool asterisks = !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c == '*'; });
    v.kind = asterisks ? value_kind::too_wide : value_kind::unreadable;
    return v;
  }
  v.value = r.value;
  if (std::isnan(r.value))
    v.kind = value_kind::not_a_number;
  else if (std::isinf(r.value))
    v.kind = value_kind::infinite;
  return v;
}

std::string_view kind_words(value_kind kind) noexcept {
  switch (kind) {
    case value_kind::number: return "a number";
    case value_kind::infinite: return "infinite";
    case value_kind::not_a_number: return "not a number (NaN)";
    case value_kind::too_wide: return "too large for its field (asterisks)";
    case value_kind::unreadable: break;
  }
  return "not readable as a number";
}

const modelio::record_layout& stage_text_layout() {
  static const modelio::record_layout l = [] {
    modelio::record_layout text = stage_real_layout();
    for (auto& field : text.fields) field.kind = modelio::field_kind::text;
    return text;
  }();
  return l;
}

stage_file_reading read_stage_file(const modelio::text24& name, std::int32_t numyears, std::size_t k) {
  stage_file_reading reading;
  stage_series& series = reading.series;
  series.filename = name;
  if (is_missing(name)) {
    series.missing = true;
    return reading;
  }
  modelio::record_file file = open_stage_file(name);
  if (numyears > 0) series.years.reserve(static_cast<std::size_t>(numyears));
  std::array<modelio::fixed_text<stage_field_width>, 4> fields;
  // As many years as line k of numyears.txt asks, every field read as text,
  // every record as long as ghgtally writes it.
  const modelio::record_reading records{stage_text_layout(),
                                        modelio::stage_record.names(),
                                        {numyears, "year", modelio::numyears_path, static_cast<long>(k)},
                                        true};
  for (std::int32_t y = 0; y < numyears; ++y) {
    stage_year year;
    try {
      modelio::read_record(file, records, year.year, fields[0], fields[1], fields[2], fields[3]);
    } catch (const modelio::model_error& e) {
      // The record layer's "missing: ..." with no record taken: the file
      // ends here, as a run that stopped leaves it. What it holds is kept;
      // the sub-project is incomplete. A record not whole, or any other
      // failure, is the problem.
      if (file.records() == y && e.cause().starts_with("missing: ")) break;
      reading.problem = e;
      return reading;
    }
    for (std::size_t g = 0; g < fields.size(); ++g) year.values[g] = read_stage_value(fields[g].view());
    series.years.push_back(year);
  }
  modelio::close_file(file);
  return reading;
}

stage_series read_stage_series(const modelio::text24& name, std::int32_t numyears, std::size_t k) {
  stage_file_reading reading = read_stage_file(name, numyears, k);
  if (reading.problem) throw *reading.problem;
  return std::move(reading.series);
}

namespace {

void name_tags(workspace_stages& workspace) {
  std::vector<std::string_view> files;
  files.reserve(workspace.subprojects.size());
  for (const subproject_stages& sub : workspace.subprojects) files.push_back(sub.prodfilename.trimmed());
  std::vector<std::string> tags = modelio::subproject_tags(files);
  for (std::size_t i = 0; i < tags.size(); ++i) workspace.subprojects[i].tag = std::move(tags[i]);
  // Lines that cannot be read are ghgcheck's findings, on the page; the
  // others name their sub-projects.
  const modelio::whole_file file = modelio::read_whole_file(modelio::display_names_path, std::size_t{1} << 20);
  if (!file.present || !file.problem.empty()) return;
  const modelio::display_names names = modelio::parse_display_names(file.text);
  for (subproject_stages& sub : workspace.subprojects) sub.name = std::string(names.of(sub.tag));
}

// The control files read, and for each sub-project `body(sub, numyears, k)`.
template <typename Body>
workspace_stages read_lists(Body&& body) {
  workspace_stages workspace;
  const modelio::fuel_parameters counts = modelio::read_fuel_parameters();
  const modelio::subproject_count count = modelio::settle_subproject_count(counts.numfiles);
  workspace.numfiles = counts.numfiles;
  workspace.odd_count = count.odd;
  const modelio::project_areas areas = modelio::read_project_areas(count.n, count.odd);
  workspace.subprojects.reserve(areas.prodfilename.size());
  for (std::size_t i = 0; i < areas.prodfilename.size(); ++i) {
    subproject_stages& sub = workspace.subprojects.emplace_back();
    sub.number = static_cast<int>(i + 1);
    sub.prodfilename = areas.prodfilename[i];
    sub.onemfilename = areas.onemfilename[i];
    sub.asked_years = areas.numyears[i];
    body(sub, areas.numyears[i], i + 1);
  }
  name_tags(workspace);
  return workspace;
}

}  // namespace

workspace_stages read_workspace_names() {
  return read_lists([](subproject_stages& sub, std::int32_t, std::size_t) {
    for (const modelio::stage s : modelio::stages)
      sub.stages[static_cast<std::size_t>(s)].filename = modelio::stage_file_name(sub.prodfilename, s);
  });
}

workspace_stages read_workspace_stages() {
  workspace_stages workspace = read_lists([](subproject_stages& sub, std::int32_t numyears, std::size_t k) {
    for (const modelio::stage s : modelio::stages)
      sub.stages[static_cast<std::size_t>(s)] = read_stage_series(modelio::stage_file_name(sub.prodfilename, s), numyears, k);
  });
  // Not one stage file there: ghgtally has not been run, and there is
  // nothing to report.
  const auto all_missing = [](const subproject_stages& sub) {
    return std::all_of(sub.stages.begin(), sub.stages.end(), [](const stage_series& s) { return s.missing; });
  };
  if (!workspace.subprojects.empty() &&
      std::all_of(workspace.subprojects.begin(), workspace.subprojects.end(), all_missing))
    open_stage_file(workspace.subprojects.front().stages.front().filename);
  return workspace;
}

std::string incomplete_words(const subproject_stages& sub, std::string_view input_error) {
  std::string words = "incomplete: " + std::to_string(sub.year_count()) + " of " +
                      std::to_string(std::max<std::int32_t>(sub.asked_years, 0)) + " years, ";
  if (!input_error.empty()) words += "fix the input (" + std::string(input_error) + ") and ";
  return words + "run ghgtally again";
}

}  // namespace ghgreport
