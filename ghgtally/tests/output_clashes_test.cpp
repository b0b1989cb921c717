// Outputs that would destroy another file of the run are refused before the
// first record is written: status 2, one line naming both files, and no
// stage file made or changed.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "mini_workspace.hpp"
#include "run_binary.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::temp_workspace;

struct clash_case {
  const char* name;
  std::function<void(const temp_workspace&)> damage;  // applied to sub-projects a and b
  const char* message;                                 // without "ghgtally: "
  const char* redirect = "";
};

void PrintTo(const clash_case& c, std::ostream* os) { *os << c.name; }

void list(const temp_workspace& ws, const char* names) { ws.write("Processing/project_areas.txt", names); }

const clash_case cases[] = {
    // Two sub-projects of one production file would write the same four files.
    {"SharedProductionFile",
     [](auto& ws) { list(ws, "On/a.txt\nOn/b.txt\nPr/xxxxxxxxprod_a.txt\nPr/xxxxxxxxprod_a.txt\n"); },
     "Pr/xxxxxxxxtotl_a.txt: the total stage file of sub-project 2 is also the total stage file of sub-project 1 "
     "Pr/xxxxxxxxtotl_a.txt: one would replace the other's records; nothing has been written"},
    {"StageFileLinkedToAControlFile",
     [](auto& ws) { fs::create_symlink("../Processing/numyears.txt", ws.root() / "Pr/xxxxxxxxupst_b.txt"); },
     "Pr/xxxxxxxxupst_b.txt: the upstream stage file of sub-project 2 is also the year-count file "
     "Processing/numyears.txt, which this run reads: writing it would destroy it; nothing has been written"},
    {"StageFileIsALaterProduction",
     [](auto& ws) {
       ws.write("Pr/xxxxxxxxtotl_a.txt", ghgtest::years_of(3));
       list(ws, "On/a.txt\nOn/b.txt\nPr/xxxxxxxxprod_a.txt\nPr/xxxxxxxxtotl_a.txt\n");
     },
     "Pr/xxxxxxxxtotl_a.txt: the total stage file of sub-project 1 is also the production file of sub-project 2 "
     "Pr/xxxxxxxxtotl_a.txt, which this run reads: writing it would destroy it; nothing has been written"},
    {"StageFileIsAnEarlierOnsiteFileByAnotherSpelling",
     [](auto& ws) {
       ws.write("Pr/xxxxxxxxdnst_b.txt", ghgtest::years_of(3, 2015, 0.01));
       list(ws, "Pr//xxxxxxxxdnst_b.txt\nOn/b.txt\nPr/xxxxxxxxprod_a.txt\nPr/xxxxxxxxprod_b.txt\n");
     },
     "Pr/xxxxxxxxdnst_b.txt: the downstream stage file of sub-project 2 is also the onsite-emission file of "
     "sub-project 1 Pr//xxxxxxxxdnst_b.txt, which this run reads: writing it would destroy it; nothing has been "
     "written"},
    {"StandardOutputIsAStageFile", [](auto&) {},
     "Pr/xxxxxxxxmdst_a.txt: the midstream stage file of sub-project 1 is also standard output: the console lines "
     "would be written into it; nothing has been written",
     " >Pr/xxxxxxxxmdst_a.txt"},
};

class GhgtallyOutputClash : public ::testing::TestWithParam<clash_case> {};

TEST_P(GhgtallyOutputClash, RefusedBeforeAnyRecordIsWritten) {
  const clash_case& c = GetParam();
  temp_workspace ws(false);
  ghgtest::write_mini_workspace(ws, {{"On/a.txt", "Pr/xxxxxxxxprod_a.txt", 3}, {"On/b.txt", "Pr/xxxxxxxxprod_b.txt", 3}});
  c.damage(ws);
  std::map<std::string, std::string> before;
  for (const auto& e : fs::recursive_directory_iterator(ws.root()))
    if (fs::is_regular_file(e.path())) before[e.path().string()] = temp_workspace::read_file(e.path());
  const auto r = testsupport::run_program("ghgtally", ws.root(), {}, c.redirect);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, std::string("ghgtally: ") + c.message + "\n");
  for (const auto& [path, content] : before) {
    if (std::string(c.redirect).find(fs::path(path).filename().string()) != std::string::npos) continue;
    EXPECT_EQ(temp_workspace::read_file(path), content) << path;
  }
  for (const char* tag : {"totl", "upst", "mdst", "dnst"})
    for (const char* sub : {"a", "b"}) {
      const std::string name = std::string("Pr/xxxxxxxx") + tag + "_" + sub + ".txt";
      if (!before.contains((ws.root() / name).string()) && std::string(c.redirect).find(name) == std::string::npos) {
        EXPECT_FALSE(ws.exists(name)) << name;
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GhgtallyOutputClash, ::testing::ValuesIn(cases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
