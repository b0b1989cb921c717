// Reading the uncertainty file whole.

#include "ghguncertainty/text_file.hpp"

#include <cerrno>
#include <utility>

#include "modelio/error.hpp"
#include "modelio/whole_file.hpp"

namespace ghguncertainty {

// Returns the file's whole text, or reports through modelio::fail with the path; a missing file
// has its own flag, so ENOENT supplies the reason.
std::string read_text_file(std::string_view path) {
  modelio::whole_file file = modelio::read_whole_file(path, largest_text_file);
  if (!file.present) modelio::fail({std::string(path)}, "cannot open for reading: " + modelio::system_reason(ENOENT));
  if (!file.problem.empty()) modelio::fail({std::string(path)}, file.problem);
  // A member isn't moved implicitly on return.
  return std::move(file.text);
}

}  // namespace ghguncertainty
