#pragma once
// Runs one of the real programs in a working directory and collects what it
// printed and its exit status, for end-to-end tests.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "temp_workspace.hpp"

namespace testsupport {

struct run_result {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// The folder the build puts the programs in (set by the test registration).
inline std::filesystem::path binary_dir() {
  const char* dir = std::getenv("GHG_BIN_DIR");
  return dir != nullptr ? dir : GHG_DEFAULT_BIN_DIR;
}

inline std::filesystem::path source_dir() {
  const char* dir = std::getenv("GHG_SOURCE_DIR");
  return dir != nullptr ? dir : GHG_DEFAULT_SOURCE_DIR;
}

inline std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

// Runs `program` (a name in binary_dir()) with `args` in `workdir`.
// `redirect` is appended to the shell command for the rare case that needs it
// (standard output closed or sent to /dev/full); by default standard output and
// standard error go to files that are read back.
inline run_result run_program(const std::string& program, const std::filesystem::path& workdir,
                              const std::vector<std::string>& args = {},
                              const std::string& redirect = "") {
  temp_workspace capture(false);
  const auto out_path = capture.root() / "stdout";
  const auto err_path = capture.root() / "stderr";
  std::string command = "cd " + shell_quote(workdir.string()) + " && " +
                        shell_quote((binary_dir() / program).string());
  for (const auto& a : args) command += " " + shell_quote(a);
  command += " </dev/null >" + shell_quote(out_path.string()) + " 2>" + shell_quote(err_path.string());
  command += redirect;
  const int raw = std::system(command.c_str());
  run_result r;
  if (WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  else if (WIFSIGNALED(raw)) r.status = 128 + WTERMSIG(raw);
  if (std::filesystem::exists(out_path)) r.out = temp_workspace::read_file(out_path);
  if (std::filesystem::exists(err_path)) r.err = temp_workspace::read_file(err_path);
  return r;
}

}  // namespace testsupport
