// The run manifest: what a run read, by digest, and whether it finished; a
// run that stops before its first stage file leaves the earlier one, which
// still describes the stage files there.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "mini_workspace.hpp"
#include "modelio/run_manifest.hpp"
#include "modelio/sha256.hpp"
#include "run_binary.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::temp_workspace;

constexpr const char* manifest_path = "Report/ghgtally-manifest.txt";

TEST(GhgtallyManifest, EveryFileReadByItsDigestOnceTheRunHasFinished) {
  temp_workspace ws(false);
  // Sub-project b shares a's onsite file: listed once.
  ghgtest::write_mini_workspace(ws, {{"On/a.txt", "Pr/xxxxxxxxprod_a.txt", 3}, {"On/a.txt", "Pr/xxxxxxxxprod_b.txt", 3}});
  const auto r = testsupport::run_program("ghgtally", ws.root());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto reading = modelio::parse_manifest(ws.read(manifest_path));
  ASSERT_TRUE(reading.manifest) << reading.problem;
  const modelio::run_manifest& m = *reading.manifest;
  EXPECT_EQ(m.program, "ghgtally");
  EXPECT_TRUE(m.complete);
  EXPECT_TRUE(m.outputs.empty());
  const std::vector<std::string> read{
      "Processing/fuel_parameters.txt", "Processing/overall_parameters.txt", "Processing/consemis_oils.txt",
      "Processing/consemis_ngas.txt", "Processing/consemis_coal.txt", "Processing/project_areas.txt",
      "Processing/numyears.txt", "Pr/xxxxxxxxprod_a.txt", "On/a.txt",
      "Pr/xxxxxxxxprod_b.txt"};
  ASSERT_EQ(m.inputs.size(), read.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(m.inputs[i].path, read[i]);
    EXPECT_EQ(m.inputs[i].digest, modelio::sha256_hex(ws.read(read[i]))) << read[i];
  }
  // Nothing else in Report/ but the lock it was replaced under.
  EXPECT_EQ(testsupport::names_in(ws.root() / "Report"), (std::vector<std::string>{".lock", "ghgtally-manifest.txt"}));
}

TEST(GhgtallyManifest, AStopBeforeTheStageFilesKeepsItAndOneAfterSaysRunning) {
  temp_workspace ws(false);
  ghgtest::write_mini_workspace(ws, ghgtest::subprojects_a_and_b(3));
  ASSERT_EQ(testsupport::run_program("ghgtally", ws.root()).status, 0);
  const std::string finished = ws.read(manifest_path);

  // A malformed parameter: the run stops in its setup, nothing changed.
  const std::string parameters = ws.read("Processing/overall_parameters.txt");
  ws.write("Processing/overall_parameters.txt", "  1.x  2.0  3.0     1000 0.100\n" + parameters.substr(31));
  EXPECT_EQ(testsupport::run_program("ghgtally", ws.root()).status, 2);
  EXPECT_EQ(ws.read(manifest_path), finished);

  // A malformed record in sub-project b: a's stage files are new, b's cut
  // short; the manifest ties them to no inputs.
  ws.write("Processing/overall_parameters.txt", parameters);
  std::string production = ws.read("Pr/xxxxxxxxprod_b.txt");
  production.replace(production.find("2016") + 6, 1, "x");
  ws.write("Pr/xxxxxxxxprod_b.txt", production);
  EXPECT_EQ(testsupport::run_program("ghgtally", ws.root()).status, 2);
  const auto reading = modelio::parse_manifest(ws.read(manifest_path));
  ASSERT_TRUE(reading.manifest) << reading.problem;
  EXPECT_FALSE(reading.manifest->complete);
  EXPECT_EQ(reading.manifest->input("Pr/xxxxxxxxprod_b.txt")->digest, modelio::sha256_hex(production));
}

}  // namespace
