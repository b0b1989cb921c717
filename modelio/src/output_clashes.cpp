// The one check of a run's output names against its other files.

#include "modelio/output_clashes.hpp"

#include <sys/stat.h>

#include <algorithm>

#include <string_view>

#include "modelio/error.hpp"

namespace modelio {
namespace {

// Where a name lands, as closely as can be told before anything is opened.
struct file_key {
  // Says what the other members mean. With identity the device and inode are the file's own; with
  // folder_and_leaf they are those of its folder, and the text is the last name; with name only
  // the text counts.
  enum class by : std::uint8_t { identity, folder_and_leaf, name } kind = by::name;
  dev_t device = 0;
  ino_t inode = 0;
  std::string text;  // the last name, or the whole normalised name

  // Compares the kind too, so a folder's numbers cannot match a file's. Members a kind does not
  // use must keep their defaults, or equal places would compare unequal.
  friend bool operator==(const file_key&, const file_key&) = default;
};

// "a//b/./c" -> "a/b/c"; ".." is kept, as the folders it would climb do not exist.
std::string normalised(std::string_view name) {
  // The leading slash is kept, so that "/a" and "a" stay different.
  std::string out = !name.empty() && name.front() == '/' ? "/" : "";
  std::size_t at = 0;
  // Running up to and including the size takes in the last part: "a/b" gives parts at 0 and 2,
  // then `at` becomes 4 and the loop ends.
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

// `file` points into the caller's lists, which must neither go away nor grow while a keyed is in
// use.
struct keyed {
  const planned_file* file = nullptr;
  std::optional<file_key> key;  // none for a name no open could take
  bool directory = false;
};

// Tries the surest key first. An existing file is known by device and inode, so two spellings, a
// hard link or a symbolic link all give the same key. A file yet to be made is known by its
// folder's identity and its last name, and only when the folder is missing too does the spelling
// decide.
keyed key_of(const planned_file& f) {
  keyed k{&f, std::nullopt, false};
  const std::string& name = f.name;
  // c_str() would end at the NUL, and stat would then look at a different, shorter name.
  if (name.find('\0') != std::string::npos) return k;
  struct stat info {};
  if (::stat(name.c_str(), &info) == 0) {
    k.directory = S_ISDIR(info.st_mode);
    k.key = file_key{file_key::by::identity, info.st_dev, info.st_ino, {}};
    return k;
  }
  const auto slash = name.rfind('/');
  // "out.csv" has the folder ".", "/out.csv" has "/", and "Report/out.csv" has "Report".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
  const std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
  if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    k.key = file_key{file_key::by::folder_and_leaf, info.st_dev, info.st_ino, leaf};
    return k;
  }
  k.key = file_key{file_key::by::name, 0, 0, normalised(name)};
  return k;
}

std::vector<keyed> keys_of(const std::vector<planned_file>& files) {
  std::vector<keyed> keys;
  keys.reserve(files.size());
  for (const planned_file& f : files) keys.push_back(key_of(f));
  return keys;
}

// Both keys must be present: comparing the optionals directly would make two names without a key
// equal.
bool same(const keyed& a, const keyed& b) { return a.key && b.key && *a.key == *b.key; }

std::string of_subproject(std::size_t k) { return " of sub-project " + std::to_string(k + 1); }

void add_control_file(run_files& files, std::string_view path, std::string_view role) {
  files.reads.push_back({std::string(path), std::string(role)});
}

}  // namespace

// Control files go into `reads`, shared by the whole run; the others are listed by sub-project.
// Each sub-project gets its entry even without outputs, so that its index is also the number shown
// in messages, less one. The three lists in `areas` are read with one index, so the other two must
// be at least as long as prodfilename.
run_files ghgtally_files(const project_areas& areas) {
  run_files files;
  add_control_file(files, fuel_parameters_path, "the count file");
  add_control_file(files, overall_parameters_path, "the midstream parameter file");
  for (const fuel f : fuels) add_control_file(files, factor_table_of(f).path, "a factor table");
  add_control_file(files, project_areas_path, "the file list");
  add_control_file(files, numyears_path, "the year-count file");
  for (std::size_t k = 0; k < areas.prodfilename.size(); ++k) {
    subproject_files& s = files.subprojects.emplace_back();
    s.inputs.push_back({std::string(areas.prodfilename[k].trimmed()), "the production file" + of_subproject(k)});
    s.inputs.push_back({std::string(areas.onemfilename[k].trimmed()), "the onsite-emission file" + of_subproject(k)});
    // The inputs are already listed at this point, so outputs of other sub-projects are still
    // checked against them.
    if (areas.numyears[k] < 1) continue;  // its files are opened, nothing is written
    for (const stage st : stages) {
      s.outputs.push_back({std::string(stage_file_name(areas.prodfilename[k], st).trimmed()),
                           "the " + std::string(stage_name(st)) + " stage file" + of_subproject(k)});
    }
  }
  return files;
}

run_files fuelswap_files(const project_areas& areas) {
  run_files files;
  add_control_file(files, fuel_parameters_path, "the count file");
  add_control_file(files, substitution_rates_path, "the substitution rate table");
  add_control_file(files, project_areas_path, "the file list");
  add_control_file(files, numyears_path, "the year-count file");
  for (std::size_t k = 0; k < areas.prodfilename.size(); ++k) {
    subproject_files& s = files.subprojects.emplace_back();
    s.inputs.push_back({std::string(areas.prodfilename[k].trimmed()), "the production file" + of_subproject(k)});
    if (areas.numyears[k] < 1) continue;  // its file is opened, nothing is written
    s.outputs.push_back({std::string(substitute_filename(areas.prodfilename[k]).trimmed()),
                         "the substituted-production file" + of_subproject(k)});
  }
  return files;
}

// Gives the first clash in order of sub-project and output, or nothing. Every key is taken before
// the comparisons start, so they all rest on the files as they were at the beginning.
std::optional<output_clash> find_output_clash(const run_files& files, int console_fd) {
  const std::vector<keyed> reads = keys_of(files.reads);
  std::vector<std::vector<keyed>> inputs, outputs;
  for (const subproject_files& s : files.subprojects) {
    inputs.push_back(keys_of(s.inputs));
    outputs.push_back(keys_of(s.outputs));
  }
  static const planned_file console_file{"standard output", "standard output"};
  keyed console{&console_file, std::nullopt, false};
  struct stat info {};
  // Only a regular file can clash. A terminal, a pipe or a negative descriptor leaves the console
  // without a key, and it then matches nothing.
  if (console_fd >= 0 && ::fstat(console_fd, &info) == 0 && S_ISREG(info.st_mode))
    console.key = file_key{file_key::by::identity, info.st_dev, info.st_ino, {}};

  for (std::size_t k = 0; k < outputs.size(); ++k) {
    for (std::size_t o = 0; o < outputs[k].size(); ++o) {
      const keyed& out = outputs[k][o];
      // A folder, or the sub-project's own open input: the open refuses it.
      if (!out.key || out.directory) continue;
      bool own_input = false;
      for (const keyed& in : inputs[k]) own_input = own_input || same(out, in);
      // Leaves out all the checks below for this output, not just the one against its own inputs.
      if (own_input) continue;
      const auto clash = [&](const keyed& other, clash_kind kind) {
        return output_clash{k, *out.file, *other.file, kind};
      };
      for (const keyed& r : reads)
        if (same(out, r)) return clash(r, clash_kind::read_file);
      // Later sub-projects are included, because their inputs would be overwritten before their
      // turn to be read.
      for (std::size_t j = 0; j < inputs.size(); ++j)
        for (const keyed& in : inputs[j])
          if (j != k && same(out, in)) return clash(in, clash_kind::read_file);
      // Looks only at outputs before this one, so each pair is met once: for k = 1 and o = 2, all
      // of sub-project 0 and then outputs 0 and 1 of its own.
      for (std::size_t j = 0; j <= k; ++j)
        for (std::size_t p = 0; p < (j == k ? o : outputs[j].size()); ++p)
          if (same(out, outputs[j][p])) return clash(outputs[j][p], clash_kind::output);
      if (same(out, console)) return clash(console, clash_kind::console);
    }
  }
  return std::nullopt;
}

// Must run before any output is opened, since its message promises that nothing has been written.
void refuse_output_clashes(const run_files& files, int console_fd) {
  const auto clash = find_output_clash(files, console_fd);
  if (!clash) return;
  std::string cause = clash->output.role + " is also ";
  switch (clash->kind) {
    case clash_kind::read_file:
      cause += clash->other.role + " " + clash->other.name + ", which this run reads: writing it would destroy it";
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

}  // namespace modelio
