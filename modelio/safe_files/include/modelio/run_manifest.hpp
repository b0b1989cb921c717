#pragma once
// A run manifest: what one run of ghgtally or ghguncertainty read and wrote,
// each file by the SHA-256 digest of its content (modelio/sha256.hpp), with
// the program, its version, its settings and whether the run finished. A
// later reader (ghgreport) compares the digests with the files as they are
// now, so results are judged by what they were computed from, whatever the
// files' dates. Text, one item per line, the first line naming the format
// and its version:
//   ghgmodel run manifest 1
//   program ghguncertainty 1.0
//   state complete
//   setting seed 42
//   input 8f43...c1 Processing/numyears.txt
//   input - Production/prod_x.txt
//   output 1b9e...07 Report/uncertainty.csv
// "state running" while the run has not finished: results that a run
// stopped midway left are tied to no inputs. A setting's value, and a
// file's path (as the run opened it, blanks and all), run to the end of the
// line; a digest of "-" is a file that could not be read whole. Lines end
// in a line feed; a reader refuses a first line it does not know.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace modelio {

inline constexpr std::string_view manifest_format_line = "ghgmodel run manifest 1";

struct recorded_file {
  std::string path;
  std::string digest;  // 64 hexadecimal digits; empty when it could not be read
};

struct run_manifest {
  std::string program;
  std::string version;
  bool complete = false;
  std::vector<std::pair<std::string, std::string>> settings;  // in order
  std::vector<recorded_file> inputs;
  std::vector<recorded_file> outputs;

  const recorded_file* input(std::string_view path) const noexcept;
  const recorded_file* output(std::string_view path) const noexcept;
  const std::string* setting(std::string_view name) const noexcept;
};

std::string manifest_text(const run_manifest& manifest);

struct manifest_reading {
  bool present = false;  // something is at the name
  std::optional<run_manifest> manifest;
  std::string problem;  // when present but not usable: "line 3: ...", "cannot open for reading: ..."
};

manifest_reading parse_manifest(std::string_view text);
manifest_reading read_manifest(std::string_view path);

// The digest of the file as it is now; empty when it cannot be read whole
// (missing, not a regular file, larger than 256 MiB, a read error).
std::string digest_of_file(std::string_view path);

// Each path once, in the order given, with its digest.
std::vector<recorded_file> digests_of_files(const std::vector<std::string>& paths);

// Two digests of the same content: both known and equal.
inline bool same_content(std::string_view recorded, std::string_view now) noexcept {
  return !recorded.empty() && recorded == now;
}

}  // namespace modelio
