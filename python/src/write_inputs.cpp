/*
 * Builds the text of each input file in memory, then puts the files into the current directory.
 * write_inputs sends single records through planned_files::add and whole data files, formed by
 * annual_records, through add_whole; both gather in one plan keyed by file name. A failure while
 * records are being formed therefore leaves the directory as it was. planned_files::write then
 * replaces the files one after another, in the order they were first named. The two hand-written
 * texts stay outside the plan and go last, through modelio::replace_files.
 */
#include "write_inputs.hpp"

#include <climits>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "exact_fields.hpp"
#include "ghgcheck/check.hpp"
#include "modelio/record_file.hpp"
#include "modelio/replace_files.hpp"
#include "modelio/workspace.hpp"
#include "modelio/workspace_files.hpp"

namespace ghgmodel {
namespace {

using modelio::item_value;
using modelio::value_of;

// Each file's records, formed before anything is written.
class planned_files {
 public:
  // Appends one record to the file's plan, so the order of calls is the order of records in the
  // file. The items are matched to the field names by position.
  template <std::size_t N, class... Items>
  void add(const modelio::record_fields<N>& fields, std::string_view file, const Items&... items) {
    const std::array<item_value, sizeof...(Items)> values{value_of(items)...};
    std::vector<std::string>& records = open(file);
    // The place of the record about to be added, counted from 1: with two records planned, a
    // failure names record 3.
    const modelio::failure_place where{std::string(file), static_cast<long>(records.size() + 1)};
    records.push_back(exact_record(modelio::layout(fields.format().text()), fields.names(), values, where));
  }

  // A file without records, for one that may be empty (a table of no rows).
  std::vector<std::string>& open(std::string_view file) {
    const std::string name(file);
    // A name is checked and queued only at its first use, so order_ holds it once however many
    // records follow.
    if (!planned_.contains(name)) {
      refuse_outside(name);
      order_.push_back(name);
    }
    // Creates the empty record list at first use. The reference stays valid while other files are
    // added, since std::map does not move its elements.
    return planned_[name];
  }

  // A data file that two sub-projects share must be given the same records by both.
  void add_whole(std::string_view file, std::vector<std::string> records) {
    const std::string name(file);
    // Must come before the assignment below, which would overwrite the earlier records. Equal
    // contents pass and are simply stored again.
    if (planned_.contains(name) && planned_[name] != records)
      modelio::fail({name}, "given two different contents (two sub-projects or a sub-project and a control "
                            "file name the same file)");
    open(file) = std::move(records);
  }

  void write() const {
    for (const std::string& name : order_) {
      const std::filesystem::path path(name);
      std::error_code ignored;
      if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
      // A file of no records would otherwise keep what it held.
      std::filesystem::remove(path, ignored);
      modelio::record_file file = modelio::open_file(name, modelio::file_status::unknown_file);
      for (const std::string& record : planned_.at(name)) file.append_record(record);
      modelio::close_file(file);
    }
  }

 private:
  static void refuse_outside(const std::string& name) {
    const std::filesystem::path path(name);
    bool up = false;
    // Compares whole path parts: "a/../b" is refused even though it would end up inside, while
    // "a..b" is an ordinary name.
    for (const auto& part : path) up = up || part == "..";
    if (name.empty() || path.is_absolute() || up)
      modelio::fail({name}, "not written: a file name must stay inside the working directory");
  }

  std::map<std::string, std::vector<std::string>> planned_;
  // Names in order of first use, which the map, sorted by name, does not keep.
  std::vector<std::string> order_;
};

// A count as written: one its field cannot hold fails there, named as it is.
std::int32_t count_of(std::size_t n) {
  // For 3000000000 this gives 2147483647, where a plain cast would wrap to -1294967296.
  return n > std::size_t{INT32_MAX} ? INT32_MAX : static_cast<std::int32_t>(n);
}

// Forms one record per year, in the order given. Both kinds of data file share the layout, so the
// caller passes the field names; `file` only tells a failure where it happened.
std::vector<std::string> annual_records(const std::vector<modelio::annual_record>& years, std::string_view file,
                                        const std::array<std::string_view, 4>& names) {
  const modelio::record_layout& layout = modelio::annual_layout();
  std::vector<std::string> records;
  for (const modelio::annual_record& r : years) {
    const std::array<item_value, 4> values{value_of(r.year), value_of(r.value1), value_of(r.value2),
                                           value_of(r.value3)};
    records.push_back(exact_record(layout, names, values,
                                   {std::string(file), static_cast<long>(records.size() + 1)}));
  }
  return records;
}

}  // namespace

void write_inputs(const model_inputs& in) {
  planned_files files;
  const std::size_t n = in.subprojects.size();
  const std::int32_t numfiles = count_of(2 * n);
  // These four calls fix records 1 to 4 of the file: oil, gas and coal rows, then the number of
  // file names.
  files.add(modelio::oil_rows_record, modelio::fuel_parameters_path, count_of(in.factors[0].rows()));
  files.add(modelio::natural_gas_rows_record, modelio::fuel_parameters_path, count_of(in.factors[1].rows()));
  files.add(modelio::coal_rows_record, modelio::fuel_parameters_path, count_of(in.factors[2].rows()));
  files.add(modelio::file_count_record, modelio::fuel_parameters_path, numfiles);

  for (const modelio::fuel f : modelio::fuels) {
    const auto i = static_cast<std::size_t>(f);
    const accounting::overall_record& r = in.midstream[i];
    files.add(modelio::midstream_record_of(f), modelio::overall_parameters_path, r.process_co2, r.process_ch4,
              r.process_n2o, r.national_output, r.excluded_share);
  }

  for (const modelio::fuel f : modelio::fuels) {
    const accounting::factor_table& t = in.factors[static_cast<std::size_t>(f)];
    const std::string_view path = modelio::factor_table_of(f).path;
    // Plans the file even when the table has no rows, so that an older one is emptied.
    files.open(path);
    for (std::size_t r = 0; r < t.rows(); ++r)
      files.add(modelio::factor_table_of(f).fields, path, t.name[r], t.share[r], t.co2[r], t.ch4[r], t.n2o[r]);
  }

  files.open(modelio::project_areas_path);
  files.open(modelio::numyears_path);
  // All onsite names come before all production names: with three sub-projects, records 1 to 3 are
  // onsite and 4 to 6 production, each in sub-project order.
  for (const subproject& sub : in.subprojects) files.add(modelio::onsite_name_record, modelio::project_areas_path, sub.onemfilename);
  for (const subproject& sub : in.subprojects) files.add(modelio::production_name_record, modelio::project_areas_path, sub.prodfilename);
  for (const subproject& sub : in.subprojects)
    files.add(modelio::numyears_record, modelio::numyears_path, count_of(sub.production.size()));

  // Without rates nothing is planned here, and a rate file already in the directory stays.
  if (in.rates) {
    files.add(modelio::rates_header_record, modelio::substitution_rates_path, in.rates->heading);
    for (std::size_t i = 0; i < in.rates->percent.size(); ++i) {
      const fuelswap::rate_line& p = in.rates->percent[i];
      files.add(modelio::rates_line_record, modelio::substitution_rates_path, in.rates->label[i], p.oils, p.ngas,
                p.coal);
    }
  }

  // Planned after the control files, so that add_whole also catches a data file bearing one of
  // their names.
  for (const subproject& sub : in.subprojects) {
    files.add_whole(sub.prodfilename.trimmed(),
                    annual_records(sub.production, sub.prodfilename.trimmed(), modelio::production_record.names()));
    files.add_whole(sub.onemfilename.trimmed(),
                    annual_records(sub.onsite, sub.onemfilename.trimmed(), modelio::onsite_record.names()));
  }

  files.write();
  std::error_code ignored;
  std::filesystem::create_directories(std::string(modelio::substitutes_directory), ignored);
  // The hand-written files as they were read, line ends and all.
  std::vector<modelio::file_content> texts;
  if (in.uncertainty.text) texts.push_back({modelio::uncertainty_path, *in.uncertainty.text});
  if (in.accepted_findings.text) texts.push_back({ghgcheck::accepted_findings_path, *in.accepted_findings.text});
  if (!texts.empty()) modelio::replace_files(texts);
}

}  // namespace ghgmodel
