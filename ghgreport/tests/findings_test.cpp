/*
 * Tests how findings are matched to sub-projects, counted, put into words, written as CSV and cut
 * down to a table's length. Most tests build findings with a small helper, run them through
 * sort_findings against the same three-sub-project workspace, and check the indices and tallies
 * that come back. The CSV test passes that sorted result on to findings_csv together with the
 * workspace, which supplies the key columns. The last test needs no workspace: findings_shown
 * works on the findings and a list of indices into them.
 */
#include "ghgreport/findings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.hpp"

namespace {

using ghgcheck::severity;

// Column 1 and the message "m" are fixed because the tests using this helper look only at file,
// line and severity. The default level is why the tallies below are read from the warnings count.
ghgcheck::finding at(std::string file, long line, severity level = severity::warning) {
  return ghgcheck::make_finding({std::move(file), line, 1}, level, "m");
}

// Three sub-projects; the third shares the first one's onsite-emission file.
ghgreport::workspace_stages three_subprojects() {
  ghgreport::workspace_stages ws;
  for (const char* name : {"a", "b", "c"}) {
    // The number is taken before the push, so it runs 1, 2, 3. The empty rows still leave each
    // stage with its file name, derived from the production name, which is what lets
    // Production/dnst_c.txt match.
    auto sub = fixtures::subproject(static_cast<int>(ws.subprojects.size()) + 1,
                                    std::string("Production/prod_") + name + ".txt", {});
    sub.onemfilename = modelio::text24(std::string("Onsite/onem_") + name + ".txt");
    ws.subprojects.push_back(sub);
  }
  ws.subprojects[2].onemfilename = modelio::text24("Onsite/onem_a.txt");
  return ws;
}

TEST(Findings, ConcernTheSubprojectsWhoseFilesOrListLinesTheyAreIn) {
  const struct {
    ghgcheck::finding finding;
    std::vector<std::size_t> concerns;  // 0-based; empty: every sub-project
  } cases[] = {
      {at("Production/prod_b.txt", 7), {1}},
      {at("Onsite/onem_a.txt", 2), {0, 2}},          // shared by two of them
      {at("Production/dnst_c.txt", 1), {2}},         // a stage file
      {at("Processing/project_areas.txt", 2), {1}},  // the onsite half
      {at("Processing/project_areas.txt", 4), {0}},  // the production half starts at n + 1
      {at("Processing/project_areas.txt", 6), {2}},
      {at("Processing/project_areas.txt", 7), {}},  // past the lists
      {at("Processing/numyears.txt", 3), {2}},
      {at("Processing/numyears.txt", 4), {}},
      {at("Processing/consemis_oils.txt", 1), {}},
      {at("Production/prod_a.txt.bak", 1), {}},         // a name that only starts like one
      {at("Processing/accepted_findings.txt", 1), {}},  // about the acceptances: none
  };
  std::vector<ghgcheck::finding> findings;
  for (const auto& c : cases) findings.push_back(c.finding);
  // Results are parallel to the input: entry k of concerns and in_shared_file belongs to finding
  // k.
  const auto sorted = ghgreport::sort_findings(findings, three_subprojects());
  ASSERT_EQ(sorted.concerns.size(), std::size(cases));
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].finding.where.file + ":" + std::to_string(cases[k].finding.where.line));
    EXPECT_EQ(sorted.concerns[k], cases[k].concerns);
  }
  EXPECT_TRUE(sorted.in_shared_file[6]);
  EXPECT_FALSE(sorted.in_shared_file.back());
  // Five cases have empty concerns; the last is not shared, which leaves 4.
  EXPECT_EQ(sorted.shared.warnings, 4u);
  EXPECT_EQ(sorted.by_subproject[0].warnings, 2u);
  EXPECT_EQ(sorted.by_subproject[1].warnings, 2u);
  EXPECT_EQ(sorted.by_subproject[2].warnings, 4u);
  // A sub-project's own 2 plus the 4 shared ones.
  EXPECT_EQ(sorted.bearing_on(0).warnings, 6u);
  EXPECT_EQ(sorted.all.warnings, std::size(cases));
}

TEST(Findings, AcceptedOnesAreNotesThatMarkNothing) {
  ghgcheck::finding error = at("Production/prod_a.txt", 2, severity::error);
  ghgcheck::finding warning = at("Production/prod_a.txt", 3);
  ghgcheck::finding accepted = at("Production/prod_a.txt", 4);
  // The severity stays warning; the reason alone turns the finding into a note.
  accepted.accepted_reason = "a new well";
  const auto sorted = ghgreport::sort_findings({accepted}, three_subprojects());
  EXPECT_FALSE(sorted.all.marks());
  EXPECT_EQ(sorted.by_subproject[0].notes, 1u);
  EXPECT_EQ(ghgreport::severity_word(error), "error");
  EXPECT_EQ(ghgreport::severity_word(warning), "warning");
  EXPECT_EQ(ghgreport::severity_word(accepted), "note");
  EXPECT_EQ(ghgreport::count_words(sorted.all), "1 accepted finding");
  // Accepted findings go unmentioned once there are errors or warnings, and the warning passed
  // twice is counted twice.
  EXPECT_EQ(ghgreport::count_words(ghgreport::sort_findings({error, warning, accepted, warning}, three_subprojects()).all),
            "1 error and 2 warnings");
}

TEST(Findings, CsvHasEveryFindingQuotedWhereItMustBe) {
  ghgcheck::finding shifted =
      ghgcheck::make_finding({"Production/prod a,1.txt", 3, 10}, severity::error, "oil \"1100.\" reads as 61100");
  shifted.code = "F101";
  ghgcheck::finding accepted = ghgcheck::make_finding({"Onsite/onem_a.txt", 12, 1}, severity::warning, "ten times");
  accepted.accepted_reason = "the plant doubled, twice";
  const ghgcheck::finding unnamed = ghgcheck::make_finding({"Processing/numyears.txt", 1, 1}, severity::warning, "w");
  // One sub-project's own (its file, its line of a list): its key; a file
  // two of them share, or all do: none.
  const ghgcheck::finding own = ghgcheck::make_finding({"Production/prod_b.txt", 2, 5}, severity::error, "x");
  const auto ws = three_subprojects();
  // The whole text is compared, so row order and CRLF ends matter too. The first file name is
  // quoted for its comma and matches no sub-project, hence four empty key fields; quotes inside
  // the message are doubled.
  EXPECT_EQ(ghgreport::findings_csv(ghgreport::sort_findings({shifted, accepted, unnamed, own}, ws), ws),
            "subproject,tag,production_file,name,code,severity,file,line,column,message\r\n"
            ",,,,F101,error,\"Production/prod a,1.txt\",3,10,\"oil \"\"1100.\"\" reads as 61100\"\r\n"
            ",,,,,note,Onsite/onem_a.txt,12,1,\"ten times (accepted: the plant doubled, twice)\"\r\n"
            "1,a,Production/prod_a.txt,,,warning,Processing/numyears.txt,1,1,w\r\n"
            "2,b,Production/prod_b.txt,,,error,Production/prod_b.txt,2,5,x\r\n");
  EXPECT_EQ(ghgreport::findings_csv(ghgreport::sort_findings({}, ws), ws),
            "subproject,tag,production_file,name,code,severity,file,line,column,message\r\n");
}

// A table shows at most so many findings: the errors first, then the
// warnings, then the accepted ones, each in the check's order, and those
// shown in the check's order again.
TEST(Findings, ATableShowsTheErrorsFirstThenTheWarningsThenTheAccepted) {
  ghgcheck::finding note = at("Production/prod_a.txt", 1);
  note.accepted_reason = "meant";
  const std::vector<ghgcheck::finding> findings{at("a", 1), note, at("b", 1, severity::error), at("c", 1),
                                                at("d", 1, severity::error), note, at("e", 1)};
  // By priority the indices run 2, 4, then 0, 3, 6, then 1, 5. A limit of 3 takes 2, 4, 0 and
  // gives them back as 0, 2, 4.
  const std::vector<std::size_t> every{0, 1, 2, 3, 4, 5, 6};
  const struct {
    std::vector<std::size_t> listed;
    std::size_t most;
    std::vector<std::size_t> shown;
  } cases[] = {
      {every, 7, every},
      {every, 100, every},
      {every, 1, {2}},
      {every, 2, {2, 4}},
      {every, 3, {0, 2, 4}},
      {every, 5, {0, 2, 3, 4, 6}},
      {every, 6, {0, 1, 2, 3, 4, 6}},
      {{1, 3, 5}, 2, {1, 3}},
      {{1, 5, 6}, 1, {6}},
      {{}, 3, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.listed.size() << " listed, at most " << c.most);
    // Both lists hold indices into findings, not positions within listed: from 1, 5, 6 with a
    // limit of 1, the warning at 6 wins over the two notes.
    EXPECT_EQ(ghgreport::findings_shown(findings, c.listed, c.most), c.shown);
  }
}

}  // namespace
