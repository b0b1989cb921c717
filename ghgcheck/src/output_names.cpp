// Output names: a stage file or a substituted-production file is opened for
// writing ("unknown": created when missing). What would make that open fail,
// what would make it destroy an input, and two outputs that are one file.
// Files are told apart by their identity on disk, never by spelling; an
// output not made yet is known by its directory's identity and its name.

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <string>

#include "checks.hpp"
#include "modelio/error.hpp"

namespace ghgcheck::detail {
namespace {

file_identity identity(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

std::string input_description(std::string_view what, std::size_t k, const location& named_at) {
  return "the " + std::string(what) + " of sub-project " + std::to_string(k + 1) + " (" + place(named_at) +
         ")";
}

bool check_output(course& c, std::string_view name, const output_role& role, std::size_t k,
                  const location& named_at, const std::vector<input_entry>& open_inputs,
                  std::vector<finding>& out) {
  const std::string what = std::string(role.what) + " " + quoted(name);
  const auto error = [&](const std::string& why) { add_error(out, named_at, what + ": " + why); };
  const std::string path(name);
  const auto slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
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
    const file_identity id = identity(info);
    for (const input_entry& open : open_inputs) {
      if (open.id == id) {
        error("is " + open.description + ", open at that moment: " + std::string(role.program) +
              " stops when it opens it again");
        return false;
      }
    }
    for (const input_entry& input : c.inputs) {
      if (input.id == id) {
        error("is " + input.description + ": " + std::string(role.program) + " would overwrite that input");
        break;
      }
    }
    if (S_ISREG(info.st_mode) && ::access(path.c_str(), W_OK) != 0) {
      error("cannot open for writing: " + modelio::system_reason(errno));
      return false;
    }
    key = {id, {}};
  } else if (errno == ENOENT) {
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
      error("is also written as " + other.description + ": one of them loses its records");
      break;
    }
  }
  c.outputs.push_back({key, input_description(role.what, k, named_at)});
  return true;
}

}  // namespace ghgcheck::detail
