// ghgtally's run manifest.

#include "ghgtally/manifest.hpp"

#include <array>

#include "modelio/program.hpp"
#include "modelio/replace_files.hpp"
#include "modelio/report_lock.hpp"
#include "modelio/workspace_files.hpp"

namespace ghgtally {

// Lists the input files of a run, digests them into a manifest and replaces the manifest on disk.
// The list holds the shared inputs, then a production and an onsite path per sub-project, so two
// sub-projects add four. The file-name columns are walked by one index and must be equally long.
std::vector<std::string> files_read(const modelio::project_areas& areas) {
  std::vector<std::string> paths;
  paths.reserve(modelio::ghgtally_shared_inputs.size() + 2 * areas.prodfilename.size());
  for (const std::string_view path : modelio::ghgtally_shared_inputs) paths.emplace_back(path);
  for (std::size_t k = 0; k < areas.prodfilename.size(); ++k) {
    paths.emplace_back(areas.prodfilename[k].trimmed());
    paths.emplace_back(areas.onemfilename[k].trimmed());
  }
  return paths;
}

modelio::run_manifest running_manifest(const modelio::project_areas& areas) {
  modelio::run_manifest m;
  m.program = "ghgtally";
  m.version = modelio::program_version();
  // run sets this flag later on the same object, so both manifests carry the digests taken before
  // the first stage file opened.
  m.complete = false;
  m.inputs = modelio::digests_of_files(files_read(areas));
  return m;
}

void record_manifest(const modelio::run_manifest& manifest, modelio::console& out, std::string_view directory) {
  constexpr std::array<std::string_view, 1> targets{modelio::ghgtally_manifest_path};
  const modelio::folder_lock lock = modelio::hold_report_folder(out, directory, targets);
  const std::string text = modelio::manifest_text(manifest);
  const std::array<modelio::file_content, 1> files{{{modelio::ghgtally_manifest_path, text}}};
  modelio::replace_files(files);
}

}  // namespace ghgtally
