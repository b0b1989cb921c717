#pragma once
// How a run names a file to the user: from where the program was started,
// as the user gave the working directory.

#include <string>
#include <string_view>

#include "modelio/error.hpp"

namespace modelio {

// A file named by a run that entered `directory`, as the user would name it
// from where the program was started: "ws/Production/x" for
// "Production/x". An absolute path, the console (console_name), an empty
// name and a run in "." (or in no named directory) keep the name as it is.
std::string in_workspace(std::string_view directory, std::string_view file);
// The same error with its file so named, once: an error already named so
// (by a run that names the files of another directory itself) is returned
// as it is. run_program names every error of a run this way, so that a
// program names only the files of a directory other than its own.
model_error named_in_workspace(const model_error& e, std::string_view directory);

}  // namespace modelio
