#pragma once
// A scratch working directory for one test: made under the system's temporary
// folder, entered for the test's length (the programs read paths relative to
// the working directory), left and removed afterwards.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace testsupport {

class temp_workspace {
 public:
  explicit temp_workspace(bool enter = true) : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ghgtest-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    if (enter) std::filesystem::current_path(root_);
  }
  temp_workspace(const temp_workspace&) = delete;
  temp_workspace& operator=(const temp_workspace&) = delete;
  ~temp_workspace() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(root_, ec);
  }

  const std::filesystem::path& root() const { return root_; }

  // Writes `content` exactly (no line ending added), making folders as needed.
  void write(const std::filesystem::path& relative, std::string_view content) const {
    const auto path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
  }

  std::string read(const std::filesystem::path& relative) const { return read_file(root_ / relative); }

  bool exists(const std::filesystem::path& relative) const {
    return std::filesystem::exists(std::filesystem::symlink_status(root_ / relative));
  }

  void make_dir(const std::filesystem::path& relative) const {
    std::filesystem::create_directories(root_ / relative);
  }

  static std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Copies a folder of the source tree (for example examples/workspace) in.
  void copy_from(const std::filesystem::path& source) const {
    std::filesystem::copy(source, root_,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path root_;
};

// The names of the entries of `dir`, sorted: what a folder holds, to compare.
inline std::vector<std::string> names_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testsupport
