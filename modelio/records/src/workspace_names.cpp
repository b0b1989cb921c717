/*
 * Puts the workspace directory in front of file names, both for plain paths and for the place held
 * in an error.
 */
#include "modelio/workspace_names.hpp"

#include "modelio/console.hpp"

namespace modelio {

std::string in_workspace(std::string_view directory, std::string_view file) {
  if (directory.empty() || directory == "." || file.empty() || file.front() == '/' || file == console_name)
    return std::string(file);
  std::string path(directory);
  if (path.back() != '/') path += '/';
  return path + std::string(file);
}

model_error named_in_workspace(const model_error& e, std::string_view directory) {
  // The flag makes a second call harmless: without it "data/x.txt" would become "data/data/x.txt".
  if (e.place().as_user_names_it) return e;
  failure_place place = e.place();
  place.file = in_workspace(directory, place.file);
  place.as_user_names_it = true;
  return {std::move(place), e.cause(), e.error_number()};
}

}  // namespace modelio
