// A run manifest written and read back.

#include "modelio/run_manifest.hpp"

#include <algorithm>

#include "modelio/sha256.hpp"
#include "modelio/whole_file.hpp"

namespace modelio {
namespace {

// Far beyond any input of the largest workspace the control files allow,
// and beyond its uncertainty results.
constexpr std::size_t largest_digested_file = std::size_t{256} << 20;

// A linear search for the exact spelling of the path; the first match wins. The pointer goes into
// the vector and is void once that vector grows or is destroyed.
const recorded_file* find_file(const std::vector<recorded_file>& files, std::string_view path) noexcept {
  const auto found =
      std::find_if(files.begin(), files.end(), [&](const recorded_file& f) { return f.path == path; });
  return found == files.end() ? nullptr : &*found;
}

// Lower case only: the 32 bytes of a SHA-256 digest as two digits each.
bool is_digest(std::string_view text) noexcept {
  return text.size() == 64 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The "-" for a missing digest keeps the line at three fields. The path stands last because it may
// contain spaces.
void append_files(std::string& out, std::string_view word, const std::vector<recorded_file>& files) {
  for (const recorded_file& f : files) {
    out += word;
    out += ' ';
    out += f.digest.empty() ? std::string_view("-") : std::string_view(f.digest);
    out += ' ';
    out += f.path;
    out += '\n';
  }
}

// `present` is true because there was a text to refuse; the manifest in the result stays empty.
manifest_reading refused(std::size_t line, std::string cause) {
  manifest_reading r;
  r.present = true;
  r.problem = "line " + std::to_string(line) + ": " + std::move(cause);
  return r;
}

}  // namespace

const recorded_file* run_manifest::input(std::string_view path) const noexcept { return find_file(inputs, path); }
const recorded_file* run_manifest::output(std::string_view path) const noexcept { return find_file(outputs, path); }

const std::string* run_manifest::setting(std::string_view name) const noexcept {
  for (const auto& [key, value] : settings)
    if (key == name) return &value;
  return nullptr;
}

// Nothing is escaped, so the program's name and a setting's key must hold no space, and no field a
// line feed, or parse_manifest would split them elsewhere.
std::string manifest_text(const run_manifest& m) {
  std::string out(manifest_format_line);
  out += "\nprogram " + m.program + ' ' + m.version + '\n';
  out += m.complete ? "state complete\n" : "state running\n";
  for (const auto& [key, value] : m.settings) out += "setting " + key + ' ' + value + '\n';
  append_files(out, "input", m.inputs);
  append_files(out, "output", m.outputs);
  return out;
}

manifest_reading parse_manifest(std::string_view text) {
  run_manifest m;
  bool has_program = false, has_state = false;
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    // manifest_text ends each line with a line feed, so a missing one shows that writing stopped
    // midway. Unlike a journal's, such a last line refuses the whole file.
    if (end == std::string_view::npos) return refused(number, "the line has no line feed: the file is cut short");
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (number == 1) {
      if (line != manifest_format_line)
        return refused(1, "not a run manifest of a version this program knows (\"" +
                              std::string(manifest_format_line) + "\")");
      continue;
    }
    const std::size_t space = line.find(' ');
    const std::string_view word = line.substr(0, space);
    // Without a space, `word` is the whole line and `rest` is empty, which each branch below
    // refuses.
    const std::string_view rest = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
    if (word == "program") {
      const std::size_t gap = rest.find(' ');
      // A gap at 0 would mean an empty name. An empty version after the space is accepted, as is
      // an empty value of a setting.
      if (gap == std::string_view::npos || gap == 0) return refused(number, "a program line without its version");
      m.program = rest.substr(0, gap);
      m.version = rest.substr(gap + 1);
      has_program = true;
    } else if (word == "state") {
      if (rest != "complete" && rest != "running") return refused(number, "a state other than complete or running");
      // A repeated state or program line replaces the earlier one, while settings and files add
      // up.
      m.complete = rest == "complete";
      has_state = true;
    } else if (word == "setting") {
      const std::size_t gap = rest.find(' ');
      if (gap == std::string_view::npos || gap == 0) return refused(number, "a setting without its value");
      m.settings.emplace_back(std::string(rest.substr(0, gap)), std::string(rest.substr(gap + 1)));
    } else if (word == "input" || word == "output") {
      const std::size_t gap = rest.find(' ');
      const std::string_view digest = rest.substr(0, gap);
      if (gap == std::string_view::npos || gap + 1 == rest.size())
        return refused(number, "a file line without its path");
      if (digest != "-" && !is_digest(digest))
        return refused(number, "\"" + std::string(digest) + "\" is not a SHA-256 digest (64 hexadecimal digits)");
      // The path is everything after the digest's space: "input - Report/a b.csv" gives the path
      // "Report/a b.csv" and an empty digest, which append_files writes as "-" again.
      recorded_file f{std::string(rest.substr(gap + 1)), digest == "-" ? std::string() : std::string(digest)};
      (word == "input" ? m.inputs : m.outputs).push_back(std::move(f));
    } else {
      return refused(number, "\"" + std::string(word) + "\" is not one of the manifest's words");
    }
  }
  if (number == 0) return refused(1, "the file is empty");
  if (!has_program || !has_state) return refused(number, "the file ends before its program and state lines");
  manifest_reading r;
  r.present = true;
  r.manifest = std::move(m);
  return r;
}

// There are three outcomes: `present` false when there is no file, a `problem` when it could not
// be read or understood, or else the manifest. A caller must look at both before using the
// manifest.
manifest_reading read_manifest(std::string_view path) {
  const whole_file file = read_whole_file(path, largest_digested_file);
  manifest_reading r;
  r.present = file.present;
  if (!file.present) return r;
  if (!file.problem.empty()) {
    r.problem = file.problem;
    return r;
  }
  return parse_manifest(file.text);
}

// An empty result stands for a file that is missing or could not be read whole; no real digest is
// empty, so the two cannot be confused.
std::string digest_of_file(std::string_view path) {
  const whole_file file = read_whole_file(path, largest_digested_file);
  if (!file.present || !file.problem.empty()) return {};
  return sha256_hex(file.text);
}

std::vector<recorded_file> digests_of_files(const std::vector<std::string>& paths) {
  std::vector<recorded_file> out;
  for (const std::string& path : paths) {
    // A path given twice is read and digested once, at its first place. Paths are compared as
    // text, so "a" and "./a" are two entries.
    if (find_file(out, path) != nullptr) continue;
    out.push_back({path, digest_of_file(path)});
  }
  return out;
}

}  // namespace modelio
