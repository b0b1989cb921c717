// The control files both programs read: the four counts, the sub-project
// count rule and the sub-project lists.

#include <algorithm>
#include <array>
#include <string>

#include "checks.hpp"
#include "modelio/workspace.hpp"

namespace ghgcheck::detail {
namespace {

const location fuel_parameters_at{std::string(modelio::fuel_parameters_path), 1, 1};
const location project_areas_at{std::string(modelio::project_areas_path), 1, 1};
const location numyears_at{std::string(modelio::numyears_path), 1, 1};

// A count can be zero or negative, and converting -2 straight to size_t would wrap to a huge
// number that the resize and the loops below would then use. Here -2 gives 0 and 3 gives 3.
std::size_t entries(std::int16_t n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

// "Processing/fuel_parameters.txt:4 gives 6 file names",
// "Processing/fuel_parameters.txt:4 gives 3 file names, an odd count taken as 3 sub-projects"
std::string numfiles_origin(const check_state& c) {
  std::string origin = place({std::string(modelio::fuel_parameters_path), 4, 1}) + " gives " +
                       counted(*c.numfiles, "file name");
  if (c.odd_count) origin += ", an odd count taken as " + counted(*c.n, "sub-project");
  return origin;
}

// Lines past those the programs read: `what` ("names", "year counts") were
// read, `why` says why that many; the rest are never read.
void warn_of_rest(input_file& file, std::size_t read, std::string_view what, const std::string& why,
                  const std::string& fix, std::vector<finding>& found) {
  // Has to come after the counted reads, since whatever they left over is taken as the rest.
  // However many lines remain, they give one finding, placed at the first of them.
  const input_file::rest rest = file.read_rest();
  if (rest.lines == 0) return;
  add_finding(found, kinds::longer_than_count, location{file.name(), rest.first_line, 1},
              "the file goes on past the " + counted(static_cast<long>(read), what) + " read (" + why +
                  "): both programs ignore " + counted(rest.lines, "more line") + " from here on; " +
                  fix);
}

}  // namespace

read_outcome read_stopping(check_state& c, input_file& file, const modelio::record_layout& layout,
                           std::span<const modelio::item_target> items,
                           std::span<const std::string_view> names, const record_need& need,
                           std::vector<finding>& found, std::string_view record_name) {
  // The list may already hold findings from earlier records, so only those added by this read are
  // searched for the place of the stop.
  const std::size_t before = found.size();
  const read_outcome outcome = file.read(layout, items, names, need, found, record_name);
  if (outcome != read_outcome::read) {
    for (std::size_t i = before; i < found.size(); ++i) {
      // Warnings do not stop fuelswap; the first error of this record does. A stop already
      // recorded is kept, so later calls cannot move it.
      if (found[i].level != severity::error) continue;
      c.fuelswap_stops_at(found[i].where);
      break;
    }
  }
  return outcome;
}

std::string place(const location& where) { return where.file + ":" + std::to_string(where.line); }

void check_fuel_parameters(check_state& c) {
  const modelio::record_layout& layout = modelio::layout_of<modelio::count_format>();
  const auto& records = modelio::fuel_parameters_records;
  std::array<std::optional<std::int16_t>*, 4> counts{&c.numoils, &c.numngas, &c.numcoal, &c.numfiles};
  std::vector<finding> found;
  input_file file(modelio::fuel_parameters_path, "count file", fuel_parameters_at, found, c.out);
  // No pause has been counted yet, so a stop here leaves the time before it at zero.
  if (!file.is_open()) c.fuelswap_stops_at(fuel_parameters_at);
  const record_need need{4, "both programs read 4"};
  for (std::size_t i = 0; i < records.size() && file.is_open(); ++i) {
    std::int16_t value = 0;
    const std::array<modelio::item_target, 1> items{modelio::item(value)};
    const auto& names = records[i]->names();
    const auto outcome = read_stopping(c, file, layout, items, names, need, found, names[0]);
    if (outcome == read_outcome::read) *counts[i] = value;
    // A count that is there but faulty stays absent and the loop goes on, so one pass finds the
    // faults of the later counts too. Once a record is missing the file has ended, and going on
    // would only repeat that for each count left.
    if (outcome == read_outcome::missing) break;
  }
  merge_by_line(found, file.survey_findings());
  file.close();
  c.add(found);
}

void check_subproject_count(check_state& c) {
  // Without this count n stays absent, and with it the sub-project lists and the pause estimate
  // are left out.
  if (!c.numfiles) return;
  const std::int16_t numfiles = *c.numfiles;
  // The programs' own rule.
  const modelio::subproject_count count = modelio::settle_subproject_count(numfiles);
  // An even 6 gives n = 3, and the 6 names are read as 3 pairs. An odd 3 also gives n = 3, so 6
  // names are wanted although the file announces 3.
  c.n = count.n;
  c.odd_count = count.odd;
  if (c.odd_count) {
    // Both programs print their error line and carry on with the count as read.
    std::string course_taken = *c.n > 0 ? "go on with " + std::to_string(*c.n) + " sub-projects, reading " +
                                              std::to_string(2 * *c.n) + " names from " +
                                              std::string(modelio::project_areas_path)
                                        : "go on with no sub-project";
    c.out.add(kinds::odd_file_count, {fuel_parameters_at.file, 4, 1},
              "the number of file names is " + std::to_string(numfiles) +
                  ", an odd number: there must be as many production as onsite-emission files; both "
                  "programs print their error line and " +
                  course_taken + "; give the number of names in " + std::string(modelio::project_areas_path) +
                  ", twice the number of sub-projects");
  }
  c.out.subprojects = static_cast<int>(entries(*c.n));
  // Counted before the lists are opened, so that a stop at one of them includes these pauses. If
  // fuelswap has already stopped, for example at its rate table, nothing is added.
  c.fuelswap_pauses(modelio::pauses_after_count);  // after the count line, whichever it was
}

void check_subproject_lists(check_state& c) {
  const modelio::record_layout& name_layout = modelio::layout_of<modelio::name_format>();
  const modelio::record_layout& numyears_layout = modelio::layout_of<modelio::numyears_format>();
  // Three lists keep the findings in the programs' order: opening both files, then the names, then
  // the year counts, although the reading here fills them at different times.
  std::vector<finding> found, names_found, years_found;
  // Both files are opened before anything is read, also for a count of zero.
  input_file names(modelio::project_areas_path, "file list", project_areas_at, found, c.out);
  if (!names.is_open()) c.fuelswap_stops_at(project_areas_at);
  input_file years(modelio::numyears_path, "year-count file", numyears_at, found, c.out);
  if (!years.is_open()) c.fuelswap_stops_at(numyears_at);

  if (c.n) {
    const std::size_t n = entries(*c.n);
    // Sized before any name is read, so a list that ends early still leaves an entry for each
    // sub-project, with the values not reached absent.
    c.subprojects.resize(n);
    const record_need names_need{static_cast<long>(2 * n),
                                 numfiles_origin(c) + ": " + std::to_string(2 * n) + " names are read"};
    for (std::size_t i = 0; i < 2 * n && names.is_open(); ++i) {
      modelio::text24 name;
      const std::array<modelio::item_target, 1> items{modelio::item(name)};
      const auto& name_field =
          i < n ? modelio::onsite_name_record.names() : modelio::production_name_record.names();
      if (read_stopping(c, names, name_layout, items, name_field, names_need,
                        names_found) == read_outcome::missing)
        break;
      const location at{project_areas_at.file, names.line(), 1};
      const std::string_view record = names.record();
      // Blanks past the field are harmless and give no finding. A name of 26 characters gives one
      // at column 25, the first that is cut off.
      if (record.size() > name.size() &&
          record.find_first_not_of(' ', name.size()) != std::string_view::npos) {
        add_finding(names_found, kinds::name_too_long, location{at.file, at.line, static_cast<int>(name.size()) + 1},
                    "the name goes on past column 24: both programs use only its first 24 characters, " +
                        quoted(name.trimmed()));
      }
      // The file holds all n onsite-emission names first, then all n production names, and the
      // remainder pairs them up. With n = 3, i = 1 is the onsite name of k = 1 and i = 4 its
      // production name.
      subproject& s = c.subprojects[i % n];
      if (i < n) {
        s.onemfilename = name;
        s.onem_at = at;
      } else {
        s.prodfilename = name;
        s.prod_at = at;
      }
    }
    merge_by_line(names_found, names.survey_findings());
    // With no sub-projects nothing was read, so lines in the file are not reported as left over.
    if (n > 0)
      warn_of_rest(names, 2 * n, "name", numfiles_origin(c),
                   "give the number of names in " + place({fuel_parameters_at.file, 4, 1}) + ", or remove the lines",
                   names_found);
    const auto& numyears_field = modelio::numyears_record.names();
    const record_need years_need{static_cast<long>(n),
                                 numfiles_origin(c) + ": " + std::to_string(n) + " year counts are read"};
    for (std::size_t k = 0; k < n && years.is_open(); ++k) {
      std::int32_t numyears = 0;
      const std::array<modelio::item_target, 1> items{modelio::item(numyears)};
      const auto outcome =
          read_stopping(c, years, numyears_layout, items, numyears_field, years_need, years_found);
      if (outcome == read_outcome::missing) break;
      if (outcome == read_outcome::read) c.subprojects[k].numyears = numyears;
      // The line is kept even when its count could not be read, so there is a place to point at;
      // only a missing record leaves it unset.
      c.subprojects[k].numyears_at = {numyears_at.file, years.line(), 1};
    }
    merge_by_line(years_found, years.survey_findings());
    if (n > 0)
      warn_of_rest(years, n, "year count", "one per sub-project",
                   "remove the lines, or list the sub-projects they are for", years_found);
  }
  names.close();
  years.close();
  c.add(found);
  c.add(names_found);
  c.add(years_found);
}

}  // namespace ghgcheck::detail
