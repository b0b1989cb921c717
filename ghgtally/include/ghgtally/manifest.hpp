#pragma once
// ghgtally's run manifest, Report/ghgtally-manifest.txt
// (modelio/run_manifest.hpp): every file the run reads, by its digest. The
// stage files are written in place, record by record, so the manifest is
// what tells their state: before the first stage file is opened it is
// replaced by one that says "state running" with the digests of this run's
// inputs, and once the last stage file is closed by the same with "state
// complete". A run that stops before its first stage file leaves the
// manifest as it was, which still describes the stage files there; one that
// stops later leaves "state running", which ties the stage files to nothing.
// Report/ is made when missing and held (modelio/report_lock.hpp) while the
// manifest is replaced.

#include <string>
#include <string_view>
#include <vector>

#include "modelio/console.hpp"
#include "modelio/run_manifest.hpp"
#include "modelio/workspace.hpp"

namespace ghgtally {

// The files a run with these file lists reads, in the order it reads them,
// each once: the control and parameter files, then each sub-project's
// production and onsite-emission files.
std::vector<std::string> files_read(const modelio::project_areas& areas);

// The manifest of a run over `areas`, its inputs digested as they are now;
// "state running".
modelio::run_manifest running_manifest(const modelio::project_areas& areas);

// Replaces Report/ghgtally-manifest.txt by `manifest`; `directory` names
// the working directory in console lines, as the user gave it.
void record_manifest(const modelio::run_manifest& manifest, modelio::console& out, std::string_view directory);

}  // namespace ghgtally
