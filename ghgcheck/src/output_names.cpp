// Output names: a stage file or a substituted-production file is opened for
// writing ("unknown": created when missing). What would make that open fail,
// what would make it destroy an input, and two outputs that are one file.
// Files are told apart by their identity on disk, never by spelling; an
// output not made yet is known by its directory's identity and its name.
// An output that is no regular file (a FIFO, a device) is an error, as the
// programs refuse to open it; one that lies outside the working directory or is
// reached through a symbolic link is a warning, when nothing worse is wrong.

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <optional>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>

#include "checks.hpp"
#include "input_file.hpp"
#include "modelio/error.hpp"
#include "modelio/output_clashes.hpp"

namespace ghgcheck::detail {
namespace {

file_identity identity(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// The first part of `path` (itself included) that is a symbolic link.
std::optional<std::string> first_link_of(const std::string& path) {
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string part = path.substr(0, end);
    struct stat info {};
    if (::lstat(part.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) return part;
    if (end == std::string::npos) return std::nullopt;
  }
}

// Whether the folder `directory` (which exists) lies inside the working directory.
bool inside_working_directory(const std::string& directory) {
  char here[PATH_MAX];
  char there[PATH_MAX];
  if (::realpath(".", here) == nullptr || ::realpath(directory.c_str(), there) == nullptr) return true;
  const std::string h(here);
  const std::string t(there);
  return t == h || (t.starts_with(h) && (h == "/" || t[h.size()] == '/'));
}

// Warnings of an output that the program can write, but perhaps not where
// the modeller thinks.
void warn_of_place(std::string_view what, const std::string& path, const std::string& directory,
                   const location& named_at, std::vector<finding>& out) {
  if (!inside_working_directory(directory)) {
    add_finding(out, kinds::output_elsewhere, named_at, std::string(what) + ": lies outside the working directory");
  } else if (const auto link = first_link_of(path)) {
    add_finding(out, kinds::output_elsewhere, named_at,
                std::string(what) + ": is reached through the symbolic link " + quoted(*link) +
                    ", so it is written where that link leads");
  }
}

// "Production/totl_a.txt" -> {"Production", "totl_a.txt"}; "a" -> {".", "a"}
std::pair<std::string, std::string> folder_and_leaf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

std::string input_description(std::string_view what, std::size_t k, const location& named_at) {
  return "the " + std::string(what) + " of sub-project " + std::to_string(k + 1) + " (" + place(named_at) +
         ")";
}

bool check_output(check_state& c, std::string_view name, const output_role& role, std::size_t k,
                  const location& named_at, const std::vector<input_entry>& open_inputs,
                  std::vector<finding>& out) {
  const std::string what = std::string(role.what) + " " + quoted(name);
  const auto error = [&](const std::string& why, const finding_kind& kind = kinds::output_unwritable) {
    add_finding(out, kind, named_at, what + ": " + why);
  };
  const std::size_t found_before = out.size();
  const std::string path(name);
  std::string directory, leaf;
  std::tie(directory, leaf) = folder_and_leaf(path);
  if (leaf.empty()) {
    error("the name ends in '/' and so names a directory: " + std::string(role.program) +
          " cannot open it for writing");
    return false;
  }

  output_key key;
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      error("is a directory: " + std::string(role.program) + " cannot open it for writing");
      return false;
    }
    if (!S_ISREG(info.st_mode)) {
      error("is " + std::string(modelio::file_kind_text(info.st_mode)) + ", not a regular file: " +
            std::string(role.program) + " refuses to open it");
      return false;
    }
    const file_identity id = identity(info);
    for (const input_entry& open : open_inputs) {
      if (open.id == id) {
        error("is " + open.description + ", open at that moment: " + std::string(role.program) +
                  " stops when it opens it again",
              kinds::output_is_input);
        return false;
      }
    }
    for (const input_entry& input : c.inputs) {
      if (input.id == id) {
        error("is " + input.description + ": " + std::string(role.program) + " would overwrite that input",
              kinds::output_is_input);
        break;
      }
    }
    if (S_ISREG(info.st_mode) && ::access(path.c_str(), W_OK) != 0) {
      error("cannot open for writing: " + modelio::system_reason(errno));
      return false;
    }
    key = {id, {}};
  } else if (errno == ENOENT) {
    // A link that leads to nothing yet: the open makes the file it leads to.
    std::tie(directory, leaf) = folder_and_leaf(modelio::where_links_lead(path));
    struct stat folder {};
    if (::stat(directory.c_str(), &folder) != 0) {
      if (errno == ENOENT)
        error("its directory " + quoted(directory) + " does not exist");
      else
        error("cannot open for writing: " + modelio::system_reason(errno));
      return false;
    }
    if (!S_ISDIR(folder.st_mode)) {
      error("its directory " + quoted(directory) + " is not a directory");
      return false;
    }
    if (::access(directory.c_str(), W_OK | X_OK) != 0) {
      error("cannot be made in " + quoted(directory) + ": " + modelio::system_reason(errno));
      return false;
    }
    key = {identity(folder), leaf};
  } else {
    error("cannot open for writing: " + modelio::system_reason(errno));
    return false;
  }

  for (const output_entry& other : c.outputs) {
    if (other.key == key) {
      error("is also written as " + other.description + ": one of them loses its records", kinds::output_shared);
      break;
    }
  }
  c.outputs.push_back({key, input_description(role.what, k, named_at)});
  if (out.size() == found_before) warn_of_place(what, path, directory, named_at, out);
  return true;
}

}  // namespace ghgcheck::detail
