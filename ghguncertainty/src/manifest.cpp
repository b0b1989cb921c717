// ghguncertainty's run manifest.

#include "ghguncertainty/manifest.hpp"

#include <string>
#include <utility>
#include <vector>

#include "modelio/workspace_files.hpp"

namespace ghguncertainty {

// Builds the run manifest from the settings, as pairs of name and text, and the digests of the
// input files. uncertainty_manifest lists the shared inputs first, then each sub-project's
// production and onsite files, then the uncertainty file, and has them digested from that one
// list.
std::vector<std::pair<std::string, std::string>> manifest_settings(const run_settings& settings) {
  std::vector<std::pair<std::string, std::string>> out{
      {"draws", std::to_string(settings.draws)},
      {"seed", std::to_string(settings.seed)},
      {"sampling", settings.sampling == sampling_method::latin_hypercube ? "lhs" : "plain"},
      {"base_year", settings.base_year}};
  // Left out when none were asked for, so the entry's presence itself tells that percentiles were
  // requested.
  if (!settings.percentiles_asked.empty()) out.emplace_back("percentiles", settings.percentiles_asked);
  return out;
}

modelio::run_manifest uncertainty_manifest(const workspace_inputs& in, const run_settings& settings) {
  modelio::run_manifest m;
  m.settings = manifest_settings(settings);
  std::vector<std::string> paths;
  paths.reserve(modelio::ghgtally_shared_inputs.size() + 2 * in.subprojects.size() + 1);
  for (const std::string_view path : modelio::ghgtally_shared_inputs) paths.emplace_back(path);
  for (const subproject_inputs& sub : in.subprojects) {
    paths.emplace_back(sub.prodfilename.trimmed());
    paths.emplace_back(sub.onemfilename.trimmed());
  }
  paths.emplace_back(modelio::uncertainty_path);
  m.inputs = modelio::digests_of_files(paths);
  return m;
}

}  // namespace ghguncertainty
