// The one check of a run's output names against its other files.

#include "modelio/output_clashes.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string_view>

#include "modelio/error.hpp"
#include "modelio/workspace_files.hpp"

namespace modelio {
namespace {

// Where a name lands, as closely as can be told before anything is opened.
struct file_key {
  // How the key was found, from the firmest evidence to the weakest: the file itself, the folder
  // that would hold it, or the text of its name. Which of the fields below are filled depends on
  // it.
  enum class by : std::uint8_t {
    identity,
    folder_and_leaf,
    name
  } kind = by::name;
  dev_t device = 0;
  ino_t inode = 0;
  std::string text;  // the last name, or the whole normalised name

  // Every field counts, the kind too, so keys of different kinds are unequal. A file that exists
  // therefore does not match a name at which nothing could be found.
  friend bool operator==(const file_key&, const file_key&) = default;
};

// "a//b/./c" -> "a/b/c"; ".." is kept, as the folders it would climb do not exist.
std::string normalised(std::string_view name) {
  std::string out = !name.empty() && name.front() == '/' ? "/" : "";
  std::size_t at = 0;
  // The bound includes the end of the name: a last part without a slash after it ends at
  // name.size(), and the next start, one past that, stops the loop. For "a//b" the parts are "a",
  // "" and "b", and the empty one is dropped, as it is after a trailing slash.
  while (at <= name.size()) {
    const std::size_t slash = std::min(name.find('/', at), name.size());
    const std::string_view part = name.substr(at, slash - at);
    if (!part.empty() && part != ".") {
      if (!out.empty() && out.back() != '/') out += '/';
      out += part;
    }
    at = slash + 1;
  }
  return out;
}

// A planned file with its key. The pointer leads into the list the key was made from, so that list
// must outlive this.
struct keyed {
  const planned_file* file = nullptr;
  std::optional<file_key> key;  // none for a name no open could take
  bool directory = false;
};

// Tries three ways in turn, each used only when the one before finds nothing: the file at the
// name, then its folder, then the bare text. It only looks and creates nothing, so the answer
// holds for the moment of the call.
keyed key_of(const planned_file& f) {
  keyed k{&f, std::nullopt, false};
  // A zero byte would end the name early in c_str(), and the calls below would look at some other,
  // shorter name.
  if (f.name.empty() || f.name.find('\0') != std::string::npos) return k;
  struct stat info {};
  // stat follows links, so a symbolic link, a hard link and another spelling of the path all give
  // the device and inode of the one file.
  if (::stat(f.name.c_str(), &info) == 0) {
    k.directory = S_ISDIR(info.st_mode);
    k.key = file_key{file_key::by::identity, info.st_dev, info.st_ino, {}};
    return k;
  }
  // Nothing was found at the name, but a link there may point to a file that does not exist yet.
  // Following it gives the place where that file would appear.
  const std::string name = where_links_lead(f.name);
  const auto slash = name.rfind('/');
  // "x.txt" gives the folder "." and the leaf "x.txt", "/x.txt" gives "/", and "out/x.txt" gives
  // "out". The root needs its own case, as cutting at slash 0 would leave an empty folder name.
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : name.substr(0, slash);
  const std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
  // The folder is known by its inode, so "out/x.txt" and "out/../out/x.txt" get one key although
  // neither file exists yet.
  if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    k.key = file_key{file_key::by::folder_and_leaf, info.st_dev, info.st_ino, leaf};
    return k;
  }
  // Without a folder only the text is left: "new/./x.txt" and "new//x.txt" both become
  // "new/x.txt".
  k.key = file_key{file_key::by::name, 0, 0, normalised(name)};
  return k;
}

std::vector<keyed> keys_of(const std::vector<planned_file>& files) {
  std::vector<keyed> keys;
  keys.reserve(files.size());
  for (const planned_file& f : files) keys.push_back(key_of(f));
  return keys;
}

// A missing key equals nothing, not even another missing key. That is how a console without a key
// drops out of every comparison.
bool same(const keyed& a, const keyed& b) { return a.key && b.key && *a.key == *b.key; }

// The console's key: only a regular file can be one of the run's files.
keyed console_key(int console_fd) {
  // Static because the returned keyed holds a pointer to it after this function has ended.
  static const planned_file console_file{"standard output", "standard output", {}};
  keyed console{&console_file, std::nullopt, false};
  struct stat info {};
  // A terminal, a pipe or a negative descriptor leaves the key empty. A regular file is known by
  // its identity, so a name matches it only when that very file exists there.
  if (console_fd >= 0 && ::fstat(console_fd, &info) == 0 && S_ISREG(info.st_mode))
    console.key = file_key{file_key::by::identity, info.st_dev, info.st_ino, {}};
  return console;
}

// Indexes start at 0 and messages count from 1: index 0 is "sub-project 1".
std::string of_subproject(std::size_t k) { return " of sub-project " + std::to_string(k + 1); }

// ", which this run reads", ", which ghgreport reads"
std::string read_by(const planned_file& f) {
  return ", which " + (f.reader.empty() ? std::string("this run") : f.reader) + " reads";
}

void add_read(run_files& files, std::string_view path, std::string_view role, std::string_view reader = {}) {
  // The views are copied into strings here, so callers may pass temporaries, such as the text
  // stage_role returns.
  files.reads.push_back({std::string(path), std::string(role), std::string(reader)});
}

// The control and parameter files of every program, each read by `program`
// or, when it is not among its readers, by the first program that reads it.
void add_control_files(run_files& files, std::string_view program) {
  // An empty reader stands for the running program. The substitution rate table has no reader when
  // `program` is "fuelswap", and has "fuelswap" when it is "ghgtally"; read_by turns these into ",
  // which this run reads" and ", which fuelswap reads".
  const auto reader = [&](std::string_view by) { return by == program ? std::string_view{} : by; };
  add_read(files, fuel_parameters_path, "the count file");
  add_read(files, overall_parameters_path, "the midstream parameter file", reader("ghgtally"));
  for (const fuel f : fuels) add_read(files, factor_table_of(f).path, "a factor table", reader("ghgtally"));
  add_read(files, substitution_rates_path, "the substitution rate table", reader("fuelswap"));
  add_read(files, project_areas_path, "the file list");
  add_read(files, numyears_path, "the year-count file");
  add_read(files, uncertainty_path, "the uncertainty group file", reader("ghguncertainty"));
  add_read(files, accepted_findings_path, "the acceptance file", reader("ghgcheck"));
  // Never data: a run that holds it writes its process number there.
  add_read(files, report_lock_path, lock_file_role, reader("ghgreport"));
  add_read(files, uncertainty_csv_path, "the uncertainty results", reader("ghgreport"));
  add_read(files, drivers_csv_path, "the uncertainty drivers", reader("ghgreport"));
  add_read(files, trend_csv_path, "the uncertainty trends", reader("ghgreport"));
  add_read(files, uncertainty_manifest_path, "ghguncertainty's run manifest", reader("ghgreport"));
  // ghgtally's own output, and what ghgreport reads for the others.
  if (program == "ghgtally") {
    // Listed as an output only. Were it among the reads as well, find_output_clash would match the
    // manifest with itself and refuse every run of ghgtally.
    files.outputs.push_back({std::string(ghgtally_manifest_path), "ghgtally's run manifest", {}});
  } else {
    add_read(files, ghgtally_manifest_path, "ghgtally's run manifest", reader("ghgreport"));
  }
}

std::string stage_role(stage st, std::size_t k) {
  return "the " + std::string(stage_name(st)) + " stage file" + of_subproject(k);
}

}  // namespace

std::string where_links_lead(std::string name) {
  // As many links as the system follows in one open before it gives up (ELOOP).
  constexpr int most_links_followed = 40;
  // Only a link at the last part of the name is followed; links among its folders are left to the
  // system. A name with nothing at it ends the walk, which is the usual end for a file still to be
  // made. A circle of links ends at the limit, with whatever name was reached.
  for (int followed = 0; followed < most_links_followed; ++followed) {
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(name.c_str(), target.data(), target.size());
    // readlink cuts a long target without saying so, so a completely filled buffer may hold only
    // part of it. The name reached so far is then kept.
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) break;
    target.resize(static_cast<std::size_t>(length));
    // A relative target is taken from the folder that holds the link.
    const auto slash = name.rfind('/');
    // The link "out/a" with target "sub/b" leads to "out/sub/b", while the target "/tmp/b"
    // replaces the whole name.
    name = target.front() == '/' || slash == std::string::npos ? target : name.substr(0, slash + 1) + target;
  }
  return name;
}

run_files ghgtally_files(const project_areas& areas) {
  run_files files;
  add_control_files(files, "ghgtally");
  for (std::size_t k = 0; k < areas.prodfilename.size(); ++k) {
    // Added before the year count is looked at, so that entry k belongs to sub-project k even when
    // it has no outputs. The other lists in `areas` are indexed by the same k and must be as long
    // as prodfilename.
    subproject_files& s = files.subprojects.emplace_back();
    s.inputs.push_back({std::string(areas.prodfilename[k].trimmed()), "the production file" + of_subproject(k), {}});
    s.inputs.push_back({std::string(areas.onemfilename[k].trimmed()), "the onsite-emission file" + of_subproject(k), {}});
    if (areas.numyears[k] < 1) continue;  // its files are opened, nothing is written
    for (const stage st : stages)
      s.outputs.push_back({std::string(stage_file_name(areas.prodfilename[k], st).trimmed()), stage_role(st, k), {}});
  }
  return files;
}

run_files fuelswap_files(const project_areas& areas) {
  run_files files;
  // These reads include files fuelswap itself does not open, so that its outputs cannot land on
  // what the other programs need.
  add_control_files(files, "fuelswap");
  for (std::size_t k = 0; k < areas.prodfilename.size(); ++k) {
    // What ghgtally reads and writes of the sub-project, which ghgreport reads back.
    add_read(files, areas.onemfilename[k].trimmed(), "the onsite-emission file" + of_subproject(k), "ghgtally");
    for (const stage st : stages)
      add_read(files, stage_file_name(areas.prodfilename[k], st).trimmed(), stage_role(st, k), "ghgreport");
  }
  for (std::size_t k = 0; k < areas.prodfilename.size(); ++k) {
    subproject_files& s = files.subprojects.emplace_back();
    s.inputs.push_back({std::string(areas.prodfilename[k].trimmed()), "the production file" + of_subproject(k), {}});
    if (areas.numyears[k] < 1) continue;  // its file is opened, nothing is written
    s.outputs.push_back({std::string(substitute_filename(areas.prodfilename[k]).trimmed()),
                         "the substituted-production file" + of_subproject(k),
                         {}});
  }
  return files;
}

// Names every file as a read, outputs of the sub-projects included, and leaves `subprojects`
// empty. That suits the console check, which asks only whether standard output is one of the
// files.
run_files workspace_files(const project_areas& areas, std::string_view program) {
  run_files files;
  add_control_files(files, program);
  const auto reader = [&](std::string_view by) { return by == program ? std::string_view{} : by; };
  for (std::size_t k = 0; k < areas.prodfilename.size(); ++k) {
    add_read(files, areas.prodfilename[k].trimmed(), "the production file" + of_subproject(k), reader("ghgtally"));
    add_read(files, areas.onemfilename[k].trimmed(), "the onsite-emission file" + of_subproject(k), reader("ghgtally"));
    for (const stage st : stages)
      add_read(files, stage_file_name(areas.prodfilename[k], st).trimmed(), stage_role(st, k), reader("ghgreport"));
    add_read(files, substitute_filename(areas.prodfilename[k]).trimmed(),
             "the substituted-production file" + of_subproject(k), reader("ghgcheck"));
  }
  return files;
}

run_files workspace_files_quietly(std::string_view program) {
  // If either read below fails, this keeps its default value and the control files are still
  // listed. Errors other than model_error pass through to the caller.
  project_areas areas;
  try {
    const subproject_count count = settle_subproject_count(read_fuel_parameters().numfiles);
    areas = read_project_areas(count.n, count.odd);
  } catch (const model_error&) {
    // The run reads them again in its place and stops there.
  }
  return workspace_files(areas, program);
}

// Returns the first clash in the order of the outputs. It must run before the outputs are opened,
// since refuse_output_clashes tells the user that nothing has been written.
std::optional<output_clash> find_output_clash(const run_files& files, int console_fd) {
  const std::vector<keyed> reads = keys_of(files.reads);
  std::vector<std::vector<keyed>> inputs, outputs;
  for (const subproject_files& s : files.subprojects) {
    inputs.push_back(keys_of(s.inputs));
    outputs.push_back(keys_of(s.outputs));
  }
  // The run's own outputs, as those of one more sub-project without inputs.
  inputs.emplace_back();
  // Both lists now have one entry more than there are sub-projects. With 3 sub-projects the run's
  // own outputs are at index 3, and a clash found there carries that index.
  outputs.push_back(keys_of(files.outputs));
  const keyed console = console_key(console_fd);

  for (std::size_t k = 0; k < outputs.size(); ++k) {
    for (std::size_t o = 0; o < outputs[k].size(); ++o) {
      const keyed& out = outputs[k][o];
      // A folder, or the sub-project's own open input: the open refuses it.
      if (!out.key || out.directory) continue;
      bool own_input = false;
      for (const keyed& in : inputs[k]) own_input = own_input || same(out, in);
      // This leaves out the remaining checks for this output too, not just the one against its own
      // input.
      if (own_input) continue;
      const auto clash = [&](const keyed& other, clash_kind kind) {
        return output_clash{k, *out.file, *other.file, kind};
      };
      for (const keyed& r : reads)
        if (same(out, r)) return clash(r, clash_kind::read_file);
      for (std::size_t j = 0; j < inputs.size(); ++j)
        for (const keyed& in : inputs[j])
          if (j != k && same(out, in)) return clash(in, clash_kind::read_file);
      // Only earlier outputs are compared, so each pair is met once and the later of the two is
      // the one reported. For k = 1 and o = 2 these are all the outputs of index 0, then numbers 0
      // and 1 of index 1.
      for (std::size_t j = 0; j <= k; ++j)
        for (std::size_t p = 0; p < (j == k ? o : outputs[j].size()); ++p)
          if (same(out, outputs[j][p])) return clash(outputs[j][p], clash_kind::output);
      if (same(out, console)) return clash(console, clash_kind::console);
    }
  }
  return std::nullopt;
}

void refuse_output_clashes(const run_files& files, int console_fd) {
  const auto clash = find_output_clash(files, console_fd);
  if (!clash) return;
  // The pieces join to, for example, "the substituted-production file of sub-project 1 is also the
  // production file of sub-project 2 b.txt, which this run reads: writing it would destroy it;
  // nothing has been written".
  std::string cause = clash->output.role + " is also ";
  switch (clash->kind) {
    case clash_kind::read_file:
      cause += clash->other.role + " " + clash->other.name + read_by(clash->other) + ": writing it would destroy it";
      break;
    case clash_kind::output:
      cause += clash->other.role + " " + clash->other.name + ": one would replace the other's records";
      break;
    case clash_kind::console:
      cause += "standard output: the console lines would be written into it";
      break;
  }
  fail({clash->output.name}, cause + "; nothing has been written");
}

std::optional<console_clash> find_console_clash(const run_files& files, int console_fd) {
  const keyed console = console_key(console_fd);
  if (!console.key) return std::nullopt;
  // Keys are made one at a time and the search ends at the first match. The pointer returned leads
  // into `files`.
  const auto first_of = [&](const std::vector<planned_file>& list) -> const planned_file* {
    for (const planned_file& f : list)
      if (same(console, key_of(f))) return &f;
    return nullptr;
  };
  // Reads come first, so a file that is both read and written is reported as read. The flag tells
  // refuse_console whether to name the reader.
  if (const planned_file* f = first_of(files.reads)) return console_clash{*f, false};
  for (const subproject_files& s : files.subprojects) {
    if (const planned_file* f = first_of(s.inputs)) return console_clash{*f, false};
    if (const planned_file* f = first_of(s.outputs)) return console_clash{*f, true};
  }
  if (const planned_file* f = first_of(files.outputs)) return console_clash{*f, true};
  return std::nullopt;
}

namespace {

[[noreturn]] void refuse_console(const console_clash& clash) {
  fail({clash.file.name}, clash.file.role + (clash.output ? "" : read_by(clash.file) + ",") +
                              " is also standard output: the console lines would be written into it; nothing has "
                              "been written");
}

}  // namespace

void refuse_console_clashes(std::string_view program, int console_fd) {
  // Asked first so that the control files are not read at all when standard output is a terminal
  // or a pipe.
  if (!console_key(console_fd).key) return;
  if (const auto clash = find_console_clash(workspace_files_quietly(program), console_fd)) refuse_console(*clash);
}

void refuse_console_clashes(run_files (*files_of)(const project_areas&), const subproject_count& count,
                            int console_fd) {
  if (!console_key(console_fd).key) return;
  project_areas areas;
  try {
    areas = read_project_areas(count.n, count.odd);
  } catch (const model_error&) {
    // The run reads the list again in its place and stops there.
  }
  // Every output it opens, whether or not it writes a record there.
  for (std::int32_t& years : areas.numyears) years = std::max(years, std::int32_t{1});
  // files_of lists no outputs for a sub-project with fewer than 1 year, hence the raised counts: 0
  // becomes 1 and 5 stays 5. Only this local copy of the areas is changed.
  if (const auto clash = find_console_clash(files_of(areas), console_fd)) refuse_console(*clash);
}

}  // namespace modelio
