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

// One refusal to provoke. The test first writes a sound workspace with sub-projects a and b, then
// lets `damage` turn it into the clash. `message` is compared with the whole of standard error, so
// a changed word or a second line from ghgtally fails the case.
struct clash_case {
  const char* name;
  std::function<void(const temp_workspace&)> damage;  // applied to sub-projects a and b
  const char* message;                                // without "ghgtally: "
  // Added to the command as it stands; empty leaves standard output alone. Keep the leading space:
  // the test tells " >" (truncates) from " >>" (appends) by these first characters.
  const char* redirect = "";
};

// GoogleTest finds this overload by the argument's type and prints the case by name in its
// failures; without it, it would fall back to dumping the struct's bytes.
void PrintTo(const clash_case& c, std::ostream* os) { *os << c.name; }

void list(const temp_workspace& ws, const char* names) { ws.write("Processing/project_areas.txt", names); }

// Sub-projects are numbered from 1 in list order, so a is 1 and b is 2 unless a case lists other
// files. A relative symlink target is resolved from the link's own folder, hence
// "../Processing/..." for links made in Pr; a hard link takes the paths of both names instead.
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
       // The stage tag replaces "prod", so Pr/xxxxxxxxprod_a.txt gives Pr/xxxxxxxxtotl_a.txt as
       // sub-project 1's total. That very file is made here with three years of records and listed
       // as sub-project 2's production, so its content can be checked as unchanged afterwards.
       ws.write("Pr/xxxxxxxxtotl_a.txt", ghgtest::years_of(3));
       list(ws, "On/a.txt\nOn/b.txt\nPr/xxxxxxxxprod_a.txt\nPr/xxxxxxxxtotl_a.txt\n");
     },
     "Pr/xxxxxxxxtotl_a.txt: the total stage file of sub-project 1 is also the production file of sub-project 2 "
     "Pr/xxxxxxxxtotl_a.txt, which this run reads: writing it would destroy it; nothing has been written"},
    {"StageFileIsAnEarlierOnsiteFileByAnotherSpelling",
     [](auto& ws) {
       // Sub-project 2's production file prod_b gives dnst_b as its downstream file, the file
       // written here as sub-project 1's onsite records, at the hundredth of production that the
       // mini workspace also uses.
       ws.write("Pr/xxxxxxxxdnst_b.txt", ghgtest::years_of(3, 2015, 0.01));
       // The doubled slash leads to the same file but makes a different string, so comparing names
       // alone would miss the clash. The message quotes the name as listed, with both slashes.
       list(ws, "Pr//xxxxxxxxdnst_b.txt\nOn/b.txt\nPr/xxxxxxxxprod_a.txt\nPr/xxxxxxxxprod_b.txt\n");
     },
     "Pr/xxxxxxxxdnst_b.txt: the downstream stage file of sub-project 2 is also the onsite-emission file of "
     "sub-project 1 Pr//xxxxxxxxdnst_b.txt, which this run reads: writing it would destroy it; nothing has been "
     "written"},
    // A link that leads to nothing yet: the open makes the file it leads to.
    {"DanglingLinkToAnotherSubprojectsStageFile",
     [](auto& ws) { fs::create_symlink("xxxxxxxxtotl_a.txt", ws.root() / "Pr/xxxxxxxxtotl_b.txt"); },
     "Pr/xxxxxxxxtotl_b.txt: the total stage file of sub-project 2 is also the total stage file of sub-project 1 "
     "Pr/xxxxxxxxtotl_a.txt: one would replace the other's records; nothing has been written"},
    // One folder by two names: the names differ, the files they make do not.
    {"FolderReachedByTwoNames",
     [](auto& ws) {
       // P0 has two letters like Pr, which keeps "prod" in columns 12-15 of the listed name.
       // Neither total file exists yet, so the clash can't be seen from the files themselves, just
       // from their folders being one.
       fs::create_directory_symlink("Pr", ws.root() / "P0");
       list(ws, "On/a.txt\nOn/b.txt\nPr/xxxxxxxxprod_a.txt\nP0/xxxxxxxxprod_a.txt\n");
     },
     "P0/xxxxxxxxtotl_a.txt: the total stage file of sub-project 2 is also the total stage file of sub-project 1 "
     "Pr/xxxxxxxxtotl_a.txt: one would replace the other's records; nothing has been written"},
    // Files that other programs read, made in the same places.
    {"StageFileLinkedToTheUncertaintyGroups",
     [](auto& ws) {
       ws.write("Processing/uncertainty.txt", "oil production  normal 10\n");
       fs::create_symlink("../Processing/uncertainty.txt", ws.root() / "Pr/xxxxxxxxmdst_a.txt");
     },
     "Pr/xxxxxxxxmdst_a.txt: the midstream stage file of sub-project 1 is also the uncertainty group file "
     "Processing/uncertainty.txt, which ghguncertainty reads: writing it would destroy it; nothing has been written"},
    {"StageFileLinkedToTheSubstitutionRates",
     [](auto& ws) {
       ws.write("Processing/substitution_rates.txt", "Substitute    Oil%  Gas% Coal%\n");
       fs::create_symlink("../Processing/substitution_rates.txt", ws.root() / "Pr/xxxxxxxxdnst_b.txt");
     },
     "Pr/xxxxxxxxdnst_b.txt: the downstream stage file of sub-project 2 is also the substitution rate table "
     "Processing/substitution_rates.txt, which fuelswap reads: writing it would destroy it; nothing has been "
     "written"},
    // The run manifests: ghgtally's is its output too, ghguncertainty's ghgreport reads.
    {"RunManifestIsAnOnsiteFileThroughALinkedReportFolder",
     [](auto& ws) {
       // The onsite file takes the manifest's name, and Report becomes a link to On, so
       // Report/ghgtally-manifest.txt and On/ghgtally-manifest.txt are one file. The list has to
       // be rewritten as well, since On/a.txt is gone after the rename.
       fs::rename(ws.root() / "On/a.txt", ws.root() / "On/ghgtally-manifest.txt");
       fs::create_directory_symlink("On", ws.root() / "Report");
       list(ws, "On/ghgtally-manifest.txt\nOn/b.txt\nPr/xxxxxxxxprod_a.txt\nPr/xxxxxxxxprod_b.txt\n");
     },
     "Report/ghgtally-manifest.txt: ghgtally's run manifest is also the onsite-emission file of sub-project 1 "
     "On/ghgtally-manifest.txt, which this run reads: writing it would destroy it; nothing has been written"},
    {"StageFileLinkedToTheUncertaintyManifest",
     [](auto& ws) {
       ws.write("Report/uncertainty-manifest.txt", "ghgmodel run manifest 1\n");
       fs::create_symlink("../Report/uncertainty-manifest.txt", ws.root() / "Pr/xxxxxxxxmdst_a.txt");
     },
     "Pr/xxxxxxxxmdst_a.txt: the midstream stage file of sub-project 1 is also ghguncertainty's run manifest "
     "Report/uncertainty-manifest.txt, which ghgreport reads: writing it would destroy it; nothing has been "
     "written"},
    // A chain of two links, the last leading to nothing yet: the open would
    // follow both and make sub-project 1's total stage file.
    {"ChainOfTwoLinksTheLastDangling",
     [](auto& ws) {
       // Following one link from upst_b ends at further.txt, which is no file of the run. The
       // clash with sub-project 1's total shows after the second step, so a check that stops at
       // the first would let this through.
       fs::create_symlink("xxxxxxxxtotl_a.txt", ws.root() / "Pr/further.txt");
       fs::create_symlink("further.txt", ws.root() / "Pr/xxxxxxxxupst_b.txt");
     },
     "Pr/xxxxxxxxupst_b.txt: the upstream stage file of sub-project 2 is also the total stage file of sub-project 1 "
     "Pr/xxxxxxxxtotl_a.txt: one would replace the other's records; nothing has been written"},
    // Two stage files of one sub-project that are one file.
    {"TwoStageFilesOfOneSubprojectLinked",
     [](auto& ws) { fs::create_symlink("xxxxxxxxupst_a.txt", ws.root() / "Pr/xxxxxxxxmdst_a.txt"); },
     "Pr/xxxxxxxxmdst_a.txt: the midstream stage file of sub-project 1 is also the upstream stage file of "
     "sub-project 1 Pr/xxxxxxxxupst_a.txt: one would replace the other's records; nothing has been written"},
    // The acceptance file and the report folder's lock, by either kind of link.
    {"StageFileLinkedToTheAcceptanceFile",
     [](auto& ws) {
       ws.write("Processing/accepted_findings.txt", "# nothing accepted yet\n");
       fs::create_symlink("../Processing/accepted_findings.txt", ws.root() / "Pr/xxxxxxxxdnst_a.txt");
     },
     "Pr/xxxxxxxxdnst_a.txt: the downstream stage file of sub-project 1 is also the acceptance file "
     "Processing/accepted_findings.txt, which ghgcheck reads: writing it would destroy it; nothing has been "
     "written"},
    {"StageFileHardLinkedToTheAcceptanceFile",
     [](auto& ws) {
       ws.write("Processing/accepted_findings.txt", "# nothing accepted yet\n");
       // A hard link has no target to follow: both names are equal entries for one file, and
       // resolving paths keeps them apart. It takes the file's identity to see the clash. The
       // acceptance file must be written first, as a hard link can't be made to a missing file.
       fs::create_hard_link(ws.root() / "Processing/accepted_findings.txt", ws.root() / "Pr/xxxxxxxxtotl_b.txt");
     },
     "Pr/xxxxxxxxtotl_b.txt: the total stage file of sub-project 2 is also the acceptance file "
     "Processing/accepted_findings.txt, which ghgcheck reads: writing it would destroy it; nothing has been "
     "written"},
    {"StageFileLinkedToTheReportLock",
     [](auto& ws) {
       ws.write("Report/.lock", "4711\n");
       fs::create_symlink("../Report/.lock", ws.root() / "Pr/xxxxxxxxupst_a.txt");
     },
     "Pr/xxxxxxxxupst_a.txt: the upstream stage file of sub-project 1 is also the lock file of the report folder "
     "Report/.lock, which ghgreport reads: writing it would destroy it; nothing has been written"},
    {"StandardOutputAppendedToTheAcceptanceFile", [](auto& ws) { ws.write("Processing/accepted_findings.txt", "# none\n"); },
     "Processing/accepted_findings.txt: the acceptance file, which ghgcheck reads, is also standard output: the "
     "console lines would be written into it; nothing has been written",
     " >>Processing/accepted_findings.txt"},
    // Standard output is held against every file of the run, before the first console line.
    {"StandardOutputAppendedToAProductionFile", [](auto&) {},
     "Pr/xxxxxxxxprod_b.txt: the production file of sub-project 2, which this run reads, is also standard output: "
     "the console lines would be written into it; nothing has been written",
     " >>Pr/xxxxxxxxprod_b.txt"},
    {"StandardOutputAppendedToAControlFile", [](auto&) {},
     "Processing/numyears.txt: the year-count file, which this run reads, is also standard output: the console "
     "lines would be written into it; nothing has been written",
     " >>Processing/numyears.txt"},
    {"StandardOutputIsAStageFile", [](auto&) {},
     "Pr/xxxxxxxxmdst_a.txt: the midstream stage file of sub-project 1 is also standard output: the console lines "
     "would be written into it; nothing has been written",
     " >Pr/xxxxxxxxmdst_a.txt"},
};

// Adds nothing to the base; it gives the suite its name and its parameter type.
class GhgtallyOutputClash : public ::testing::TestWithParam<clash_case> {};

// Photographs the workspace, runs the binary and checks three things: the exact refusal, the
// unchanged content of the files that were there, and the absence of stage files that were not.
TEST_P(GhgtallyOutputClash, RefusedBeforeAnyRecordIsWritten) {
  const clash_case& c = GetParam();
  temp_workspace ws(false);
  ghgtest::write_mini_workspace(ws, ghgtest::subprojects_a_and_b(3));
  // Comes after the full workspace is written, as some cases rename its files or link to them, and
  // before the snapshot, so that files made by the damage are guarded too.
  c.damage(ws);
  std::map<std::string, std::string> before;
  // is_regular_file follows links: a link to an existing file is stored under its own name with
  // the target's content, while a dangling link is left out. The iterator doesn't descend into
  // linked folders, so files behind P0 or a linked Report are stored once, under their real
  // folder.
  for (const auto& e : fs::recursive_directory_iterator(ws.root()))
    if (fs::is_regular_file(e.path())) before[e.path().string()] = temp_workspace::read_file(e.path());
  const auto r = testsupport::run_program("ghgtally", ws.root(), {}, c.redirect);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, std::string("ghgtally: ") + c.message + "\n");
  // Only a redirection that truncates changes its file before the run starts.
  const std::string redirect(c.redirect);
  // " >>" also starts with " >", so the second test is needed to keep appending cases out; there
  // the old content must survive and is compared like the rest.
  const bool truncated = redirect.starts_with(" >") && !redirect.starts_with(" >>");
  for (const auto& [path, content] : before) {
    // The shell empties this file before ghgtally starts, so a difference in it would say nothing
    // about the program.
    if (truncated && redirect.find(fs::path(path).filename().string()) != std::string::npos) continue;
    EXPECT_EQ(temp_workspace::read_file(path), content) << path;
  }
  for (const char* tag : {"totl", "upst", "mdst", "dnst"})
    for (const char* sub : {"a", "b"}) {
      const std::string name = std::string("Pr/xxxxxxxx") + tag + "_" + sub + ".txt";
      // A name that was there before has had its content compared above, and the redirection's
      // target is made by the shell, not by ghgtally. The rest of the eight stage names must not
      // exist.
      if (!before.contains((ws.root() / name).string()) && redirect.find(name) == std::string::npos) {
        EXPECT_FALSE(fs::exists(ws.root() / name)) << name;  // a link that leads nowhere still does
      }
    }
  // Not even a console line reached a file that standard output truncated.
  if (truncated) {
    // For " >Pr/xxxxxxxxmdst_a.txt" the '>' is at index 1, so the text from index 2 on is the
    // path. With ">>" a '>' would remain in front, but those cases don't get here.
    EXPECT_EQ(ws.read(redirect.substr(redirect.find('>') + 1)), "");
  }
}

// The case name becomes the end of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, GhgtallyOutputClash, ::testing::ValuesIn(cases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
