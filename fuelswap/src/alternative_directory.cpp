/*
 * Builds a second, complete working directory from the current one: production and onsite-emission
 * files are recalculated, while control files are carried over. The work has two phases. First
 * everything is read from the source and collected in memory as a plan; then the process moves
 * into the target folder and writes the plan out as one replacement set. The plan's names are
 * relative, so the same name means a source file in the first phase and a target file in the
 * second. A failure while planning leaves a missing target unmade and an existing one as it was.
 */
#include "fuelswap/alternative_directory.hpp"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "fuelswap/rates.hpp"
#include "modelio/alternative_marker.hpp"
#include "modelio/error.hpp"
#include "modelio/fields.hpp"
#include "modelio/program.hpp"
#include "modelio/records.hpp"
#include "modelio/replace_files.hpp"
#include "modelio/whole_file.hpp"
#include "modelio/workspace.hpp"
#include "modelio/workspace_names.hpp"

namespace fuelswap {
namespace {

namespace fs = std::filesystem;

// Control and parameter files are small; a larger one is not one of them.
constexpr std::size_t largest_copied = std::size_t{64} << 20;

// One file of the alternative, held complete in memory until the whole plan has been accepted.
struct planned_output {
  std::string path;  // relative to OUT (and, for the source's names, as in the source)
  std::string text;
};

// Filled while the source is the current directory and consumed by write_plan once the target is.
// The inputs are absolute because a relative name would change its meaning with that move.
struct alternative_plan {
  std::vector<planned_output> files;  // the marker first: the journal of the set goes beside it
  std::set<std::string> inputs;       // every file read, by its absolute path with links followed
  std::size_t subprojects = 0;
};

// Follows links in the part of the path that exists and keeps the rest as text, so it also serves
// for files not yet written. A relative path is resolved from the current directory, so one name
// gives different results before and after the move into the target.
std::string real_path(std::string_view path) {
  std::error_code failed;
  const fs::path p = fs::weakly_canonical(fs::absolute(fs::path(path), failed), failed);
  return failed ? std::string(path) : p.string();
}

// A name of the file list becomes a path inside OUT: one that is absolute
// or climbs out with ".." would write outside it.
void check_confined(const modelio::text24& name, std::string_view role, std::size_t k) {
  // Whole components are compared: "a/../b" is refused although it ends up inside, while a name
  // such as "..x" passes.
  const fs::path p(std::string(name.trimmed()));
  bool climbs = false;
  for (const fs::path& part : p) climbs = climbs || part == "..";
  // A blank entry trims to an empty path and is refused here too.
  if (p.empty() || p.is_absolute() || climbs)
    modelio::fail({std::string(modelio::project_areas_path)},
                  "the " + std::string(role) + " of sub-project " + std::to_string(k + 1) + ", \"" +
                      modelio::printable(name.trimmed()) +
                      "\", is not a path inside the working directory: the alternative keeps every name of the "
                      "file list inside its own folder, so it takes only relative names without \"..\"");
}

// Adds one source file to the plan under its own name with its text unchanged, and records it as
// an input. A missing optional file adds nothing to the plan; a missing required one ends the run.
std::string copied(std::string_view path, bool required, alternative_plan& plan) {
  const modelio::whole_file f = modelio::read_whole_file(path, largest_copied);
  if (!f.present) {
    if (!required) return {};
    modelio::fail({std::string(path)}, "cannot open for reading: " + modelio::system_reason(ENOENT) + " (ghgtally needs it in the alternative too)",
                  ENOENT);
  }
  // This holds for optional files as well: one that is present but has a problem stops the run
  // instead of being left out silently.
  if (!f.problem.empty()) modelio::fail({std::string(path)}, f.problem);
  plan.inputs.insert(real_path(path));
  plan.files.push_back({std::string(path), f.text});
  return f.text;
}

// Encodes the year and the three values in the layout's field order and adds the line end, which
// the encoder does not supply. The values are expected to fit their fields; plan_subproject makes
// sure of it by testing unwritable first.
std::string annual_line(const modelio::annual_record& r) {
  std::string line;
  const std::array<modelio::item_value, 4> items{modelio::value_of(r.year), modelio::value_of(r.value1),
                                                 modelio::value_of(r.value2), modelio::value_of(r.value3)};
  modelio::encode_record(line, modelio::annual_layout(), items);
  return line + "\n";
}

// One sub-project's two files of the alternative, from its files in the source.
void plan_subproject(const modelio::project_areas& areas, std::size_t k, const substitution_rates& rates,
                     onsite_assumption assumption, alternative_plan& plan, modelio::run_io& io) {
  // The lists run in parallel: index k picks the production file, the onsite file and the year
  // count of one sub-project. Messages count from 1, hence k + 1.
  const std::string production_name(areas.prodfilename[k].trimmed());
  const std::string onsite_name(areas.onemfilename[k].trimmed());
  const std::int32_t numyears = areas.numyears[k];
  auto production = modelio::open_file(production_name, modelio::file_status::old_file);
  auto onsite = modelio::open_file(onsite_name, modelio::file_status::old_file);
  const auto production_reading = modelio::annual_reading<modelio::production_record>(numyears, k + 1);
  const auto onsite_reading = modelio::annual_reading<modelio::onsite_record>(numyears, k + 1);
  std::string production_text, onsite_text;
  // Both files are read in step, record i with record i, and the year written to both outputs is
  // the production record's. With a count of zero or less nothing is read and both texts stay
  // empty.
  for (std::int32_t i = 1; i <= numyears; ++i) {
    const modelio::annual_record p = modelio::read_annual_record(production, production_reading);
    const modelio::annual_record o = modelio::read_annual_record(onsite, onsite_reading);
    const alternative_year y = alternative_of(p, o, rates, assumption);
    if (!y.unwritable.empty())
      modelio::fail({production_name, i},
                    "the alternative's " + std::string(y.unwritable) + " of this year is too large for the 13 " +
                        "columns of its field (F13.0 in " + std::string(modelio::annual_format.text()) +
                        "): the alternative cannot be written");
    production_text += annual_line(y.production);
    onsite_text += annual_line(y.onsite);
  }
  modelio::close_file(production);
  modelio::close_file(onsite);
  plan.inputs.insert(real_path(production_name));
  plan.inputs.insert(real_path(onsite_name));
  plan.files.push_back({production_name, std::move(production_text)});
  plan.files.push_back({onsite_name, std::move(onsite_text)});
  // A negative year count is reported as 0 years.
  const long years = numyears > 0 ? numyears : 0;
  modelio::console_line(io.out, "Sub-project " + std::to_string(k + 1) + ": " + production_name + " and " +
                                    onsite_name + ", " + std::to_string(years) + (years == 1 ? " year" : " years"));
}

// Reads the source in the current directory and returns everything to be written, without writing
// a file itself. The first problem found ends planning with a model_error.
alternative_plan plan_alternative(const alternative_request& request, const std::string& source_path,
                                  modelio::run_io& io) {
  alternative_plan plan;
  plan.files.push_back({std::string(modelio::alternative_marker_path),
                        modelio::alternative_marker_text({source_path, std::string(onsite_assumption_words(
                                                                           request.assumption))})});
  // The parameter and rate files are parsed here for the sub-project count and the rates, and
  // carried over as plain text further down, so parsing does not alter what the alternative
  // receives.
  const modelio::fuel_parameters counts = modelio::read_fuel_parameters();
  const substitution_rates rates = read_substitution_rates();
  const modelio::subproject_count count = modelio::settle_subproject_count(counts.numfiles);
  // Stricter than the ordinary run, which hands an odd count on to read_project_areas:
  // plan_subproject needs an onsite file for each production file.
  if (count.odd)
    modelio::fail({std::string(modelio::fuel_parameters_path), 4},
                  "an odd number of file names (" + std::to_string(counts.numfiles) +
                      "): ghgtally pairs each onsite-emission file with a production file; correct it first");
  const modelio::project_areas areas = modelio::read_project_areas(count.n);
  // The file list and the year counts do not pass through copied(), so this loop is what records
  // them as inputs. The other two are recorded twice, which the set absorbs.
  for (const std::string_view path : {modelio::fuel_parameters_path, modelio::substitution_rates_path,
                                      modelio::project_areas_path, modelio::numyears_path})
    plan.inputs.insert(real_path(path));
  copied(modelio::fuel_parameters_path, true, plan);
  copied(modelio::overall_parameters_path, true, plan);
  for (const modelio::fuel f : modelio::fuels) copied(modelio::factor_table_of(f).path, true, plan);
  copied(modelio::substitution_rates_path, true, plan);
  copied(modelio::uncertainty_path, false, plan);
  copied(modelio::accepted_findings_path, false, plan);

  std::string names, years;
  // Every name is checked before any sub-project file is opened.
  for (std::size_t k = 0; k < areas.prodfilename.size(); ++k) {
    check_confined(areas.onemfilename[k], "onsite-emission file", k);
    check_confined(areas.prodfilename[k], "production file", k);
  }
  // The file list holds all onsite names first and then all production names, so the two passes
  // cannot be merged into one loop over sub-projects.
  for (const auto* list : {&areas.onemfilename, &areas.prodfilename})
    for (const modelio::text24& name : *list) names += std::string(name.trimmed()) + "\n";
  for (const std::int32_t n : areas.numyears) {
    // Each count takes a field three columns wide: 12 becomes " 12".
    modelio::write_integer_field(years, 3, n);
    years += "\n";
  }
  plan.files.push_back({std::string(modelio::project_areas_path), names});
  plan.files.push_back({std::string(modelio::numyears_path), years});
  for (std::size_t k = 0; k < areas.prodfilename.size(); ++k)
    plan_subproject(areas, k, rates, request.assumption, plan, io);
  plan.subprojects = areas.prodfilename.size();

  // Two files of one name would leave only the second's content.
  std::map<std::string, std::size_t> seen;
  // Names are normalised first, so "Onsite/./a.txt" and "Onsite/a.txt" collide. The marker and the
  // control files are in the list as well, so a production file named Processing/numyears.txt is
  // refused. This compares text only; links are dealt with in write_plan.
  for (const planned_output& f : plan.files) {
    const std::string key = fs::path(f.path).lexically_normal().string();
    if (!seen.emplace(key, seen.size()).second)
      modelio::fail({std::string(modelio::project_areas_path)},
                    "\"" + modelio::printable(f.path) +
                        "\" would be two files of the alternative at once (the file list names it twice, or names a "
                        "control file): each file of the alternative needs a name of its own");
  }
  return plan;
}

// A folder that cannot be examined counts as not empty, so check_target goes on to demand a
// marker.
bool is_empty_folder(const std::string& path) {
  std::error_code failed;
  return fs::is_empty(path, failed) && !failed;
}

// Whether OUT is missing (to be made once everything is read); otherwise it
// must be empty or an earlier alternative of this source.
bool check_target(const alternative_request& request, const std::string& source_path) {
  struct stat info {};
  // lstat does not follow a final link. A dangling link therefore counts as existing and is
  // refused by the stat below, instead of being taken for a folder still to be made.
  if (::lstat(request.target_path.c_str(), &info) != 0) {
    if (errno != ENOENT)
      modelio::fail({request.target}, "cannot look at the folder: " + modelio::system_reason(errno), errno);
    return true;
  }
  if (::stat(request.target_path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    modelio::fail({request.target}, "is not a folder: the alternative is a working directory of its own");
  // Both paths have their links followed, so a link or another spelling that leads to the source
  // is recognised.
  if (real_path(request.target_path) == source_path)
    modelio::fail({request.target}, "is the working directory itself: the alternative needs a folder of its own");
  if (is_empty_folder(request.target_path)) return false;
  const std::string marker_path = request.target_path + "/" + std::string(modelio::alternative_marker_path);
  const modelio::whole_file marker = modelio::read_whole_file(marker_path, 1 << 16);
  // A marker that is absent, has a read problem or does not parse ends up as no marker, and the
  // folder is then refused rather than overwritten.
  const std::optional<modelio::alternative_marker> found =
      marker.present && marker.problem.empty() ? modelio::parse_alternative_marker(marker.text) : std::nullopt;
  if (!found)
    modelio::fail({request.target},
                  "is not empty and is no substitution alternative (it has no " +
                      std::string(modelio::alternative_marker_path) +
                      "): the alternative is written only into a new or empty folder, or over an earlier "
                      "alternative of the same working directory");
  // The marker stores the source's resolved absolute path, so an alternative made before its
  // source was moved counts as another directory's. The assumption is not compared: a rerun may
  // switch it.
  if (found->source != source_path)
    modelio::fail({request.target}, "is the substitution alternative of " + modelio::printable(found->source) +
                                        ", not of " + modelio::printable(source_path) +
                                        ": it is left as it is (choose another folder)");
  return false;
}

// Expects the target to be the current directory. The first loop must pass for every file before
// the replacement receives any text.
void write_plan(const alternative_plan& plan) {
  // Folders first, then every target checked against what was read: a
  // link among OUT's folders could lead back into the source.
  for (const planned_output& f : plan.files) {
    const fs::path parent = fs::path(f.path).parent_path();
    std::error_code failed;
    // An existing folder is no error here, so writing over an earlier alternative passes.
    if (!parent.empty()) fs::create_directories(parent, failed);
    if (failed)
      modelio::fail({parent.string()}, "cannot make the folder: " + failed.message(), failed.value());
    // The inputs were resolved in the source and this name is resolved in the target, so equal
    // paths mean that both reach the same file. If OUT/Processing were a link to the source's
    // Processing, OUT/Processing/numyears.txt would be caught here.
    if (plan.inputs.contains(real_path(f.path)))
      modelio::fail({f.path}, "is a file of the working directory that the alternative is made from: writing it "
                              "would destroy an input; nothing has been written");
  }
  // fuelswap's folder, so that the alternative is a whole working
  // directory for it too (ghgcheck asks for it).
  std::error_code failed;
  fs::create_directories(modelio::substitutes_directory, failed);
  if (failed)
    modelio::fail({std::string(modelio::substitutes_directory)}, "cannot make the folder: " + failed.message(),
                  failed.value());
  // All files go into one replacement, and put_in_place is reached only when every text has been
  // handed over without an exception.
  modelio::file_replacement replacement;
  for (const planned_output& f : plan.files) {
    replacement.begin(f.path);
    replacement.write(f.text);
  }
  replacement.put_in_place();
}

}  // namespace

// Must be entered with the source as the current directory. Returns 0 on success; failures leave
// as model_error, with file names put under the folder as the user gave it.
int write_alternative(modelio::run_io& io, const alternative_request& request) {
  // Resolved before the change of directory, since "." stands for the source only until then.
  const std::string source_path = real_path(".");
  if (source_path.find_first_of("\n\r") != std::string::npos)
    modelio::fail({request.source}, "its path holds a line break, which the alternative's mark cannot carry");
  modelio::console_line(io.out, "Substitution alternative of " + request.source + " in " + request.target +
                                    " (onsite assumption: " + std::string(onsite_assumption_words(request.assumption)) +
                                    ")");
  // An unsuitable target is refused before any of the source's files are read.
  const bool missing = check_target(request, source_path);
  alternative_plan plan;
  try {
    plan = plan_alternative(request, source_path, io);
  } catch (const modelio::model_error& e) {
    // Turns a name such as Processing/project_areas.txt into ws/Processing/project_areas.txt when
    // the user gave ws.
    throw modelio::named_in_workspace(e, request.source);
  }
  try {
    // Only the last level is made, so a missing parent is an error. mkdir also fails if something
    // has appeared at that path since check_target looked.
    if (missing && ::mkdir(request.target_path.c_str(), 0777) != 0)
      modelio::fail({request.target}, "cannot make the folder of the alternative: " + modelio::system_reason(errno),
                    errno);
    // From here on the plan's relative names refer to the target.
    const modelio::working_directory inside(request.target_path);
    modelio::set_replacement_owner("fuelswap", request.target);
    // A replacement of the alternative that a run killed outright left
    // unfinished: settled before anything is looked at there.
    if (fs::is_directory(modelio::processing_folder))
      for (const std::string& line : modelio::recover_replacements(modelio::processing_folder))
        modelio::console_line(io.out, line);
    write_plan(plan);
  } catch (const modelio::model_error& e) {
    // Named already when it is OUT itself.
    if (e.place().file == request.target) throw;
    throw modelio::named_in_workspace(e, request.target);
  }
  // The file count includes the marker and the control files, not just two per sub-project.
  modelio::console_line(io.out, "Wrote " + std::to_string(plan.files.size()) + " files of " +
                                    std::to_string(plan.subprojects) + " sub-projects in " + request.target +
                                    ": run ghgtally " + request.target);
  return 0;
}

}  // namespace fuelswap
