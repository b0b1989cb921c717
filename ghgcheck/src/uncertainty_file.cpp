// Processing/uncertainty.txt, read with ghguncertainty's own parser against
// the shape of the working directory as ghguncertainty would see it, so that
// a line it refuses gets its own message here, at its line and column.

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <string>

#include "checks.hpp"
#include "ghguncertainty/groups.hpp"
#include "modelio/error.hpp"

namespace ghgcheck::detail {
namespace {

// The parser's cause "line 3, column 12: unknown fuel ..." as a place and
// the rest; a cause without a line (the file cannot be read) stays whole.
finding refusal(const std::string& path, const std::string& cause) {
  constexpr std::string_view line_word = "line ";
  constexpr std::string_view column_word = ", column ";
  std::string_view rest(cause);
  long line = 0;
  int column = 0;
  if (rest.starts_with(line_word)) {
    rest.remove_prefix(line_word.size());
    const auto [after_line, e1] = std::from_chars(rest.data(), rest.data() + rest.size(), line);
    rest.remove_prefix(static_cast<std::size_t>(after_line - rest.data()));
    if (e1 == std::errc{} && rest.starts_with(column_word)) {
      rest.remove_prefix(column_word.size());
      const auto [after_column, e2] = std::from_chars(rest.data(), rest.data() + rest.size(), column);
      rest.remove_prefix(static_cast<std::size_t>(after_column - rest.data()));
      if (e2 == std::errc{} && rest.starts_with(": ") && line > 0 && column > 0)
        return make_finding(kinds::uncertainty_refused, location{path, line, column}, std::string(rest.substr(2)),
                            program_scope::ghguncertainty);
    }
  }
  return make_finding(kinds::uncertainty_refused, location{path, 1, 1}, "uncertainty file " + quoted(path) + ": " + cause,
                      program_scope::ghguncertainty);
}

}  // namespace

void check_uncertainty_file(check_state& c) {
  if (!c.checks_for(program_scope::ghguncertainty)) return;
  const std::string path(ghguncertainty::uncertainty_path);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) {
    // Only ghguncertainty needs the file; the other programs never read it.
    if (c.out.program() == program_scope::ghguncertainty) {
      c.out.add(kinds::uncertainty_missing, location{path, 1, 1},
                "uncertainty file " + quoted(path) + " does not exist: ghguncertainty reads from it which inputs " +
                    "are uncertain and how; `ghguncertainty --template > " + path +
                    "` writes a starting file to edit",
                program_scope::ghguncertainty);
    }
    return;
  }
  // What the lines may refer to, as ghguncertainty knows it once it has read
  // the working directory: without it, a line could be refused for a wrong reason.
  ghguncertainty::workspace_shape shape;
  const std::array<const std::optional<std::int16_t>*, 3> rows{&c.numoils, &c.numngas, &c.numcoal};
  for (std::size_t t = 0; t < rows.size(); ++t) {
    if (!*rows[t]) return;
    shape.rows[t] = static_cast<std::size_t>(std::max<std::int16_t>(**rows[t], 0));
  }
  if (!c.n) return;
  for (const subproject& s : c.subprojects) {
    if (!s.prodfilename) return;
    shape.production_names.emplace_back(s.prodfilename->trimmed());
  }
  if (const auto id = identity_of(path)) c.out.file_read(id->device, id->inode);
  try {
    (void)ghguncertainty::read_groups(shape);
  } catch (const modelio::model_error& e) {
    c.out.add(refusal(path, e.cause()));
  }
}

}  // namespace ghgcheck::detail
