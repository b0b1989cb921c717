#pragma once
// The whole accounting run in the working directory: setup, then every
// sub-project year by year. Returns the exit status of a complete run (0); a
// failed file access is a modelio::model_error for main to report. The run
// manifest records what it read (ghgtally/manifest.hpp); `directory` is the
// working directory as the user named it, for its console lines.

#include <string_view>

#include "modelio/console.hpp"

namespace ghgtally {

int run(modelio::run_io& io, std::string_view directory = {});

}  // namespace ghgtally
