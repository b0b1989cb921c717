/*
 * Checks the reading of a run's control files: how the sub-project count is settled and printed,
 * how the name and year lists are cut out of their files, and which tag each production file gets.
 * The control-file readers take no path, so those tests first write the files through a
 * temp_workspace and then read them back. The count and tag tests need no files and run through
 * tables of cases.
 */
#include <gtest/gtest.h>

#include "modelio/error.hpp"
#include "modelio/subproject_tag.hpp"
#include "modelio/workspace.hpp"
#include "temp_workspace.hpp"

namespace {

using testsupport::temp_workspace;

TEST(SubprojectCount, EvenHalvesOddPrintsTheErrorAndKeepsTheCount) {
  const struct {
    std::int16_t numfiles;
    std::int16_t n;
    bool odd;
    // The number is right-aligned in seven columns, sign included. For an odd count the error text
    // replaces the whole line, caption too.
    const char* line;
  } cases[] = {
      {4, 2, false, " Sub-project(s) detected:      2\n"},
      {0, 0, false, " Sub-project(s) detected:      0\n"},
      {-4, -2, false, " Sub-project(s) detected:     -2\n"},
      {5, 5, true, " Error: prod and onem files are not equal in number.   Please correct error, and reprocess model.\n"},
      {-3, -3, true, " Error: prod and onem files are not equal in number.   Please correct error, and reprocess model.\n"},
  };
  // An even count is halved with its sign kept (-4 gives -2). An odd one is passed on unhalved
  // with `odd` set, so 5 stays 5.
  for (const auto& c : cases) {
    modelio::console out;
    const modelio::subproject_count count = modelio::settle_subproject_count(c.numfiles);
    EXPECT_EQ(count.n, c.n);
    EXPECT_EQ(count.odd, c.odd);
    modelio::print_subproject_count(out, count, "Sub-project(s) detected:");
    EXPECT_EQ(out.captured(), c.line);
  }
}

TEST(ControlFiles, CountsAndListsPairByPosition) {
  temp_workspace ws;
  ws.write("Processing/fuel_parameters.txt", " 2 extra text\n 3\n99\n 4\nignored\n");
  ws.write("Processing/project_areas.txt",
           "Onsite/a.txt\nOnsite/b.txt\nProduction/prod_a.txt\nProduction/prod_bbbbbbbbbbbbbbbbbbbbbb\nmore\n");
  ws.write("Processing/numyears.txt", " 10\n-5\n7\n");
  const auto counts = modelio::read_fuel_parameters();
  EXPECT_EQ(counts.numoils, 2);
  EXPECT_EQ(counts.numngas, 3);
  EXPECT_EQ(counts.numcoal, 99);
  EXPECT_EQ(counts.numfiles, 4);
  // The argument is the number of sub-projects, not of names: records 1 and 2 become the onsite
  // files, 3 and 4 the production files, and "more" is left unread.
  const auto areas = modelio::read_project_areas(2);
  ASSERT_EQ(areas.prodfilename.size(), 2u);
  // view() keeps the blanks that fill the 24 columns, here 12 after 12 characters; trimmed() drops
  // them.
  EXPECT_EQ(areas.onemfilename[0].view(), "Onsite/a.txt            ");
  EXPECT_EQ(areas.prodfilename[0].trimmed(), "Production/prod_a.txt");
  EXPECT_EQ(areas.prodfilename[1].view(), "Production/prod_bbbbbbbb");  // only the first 24 columns
  EXPECT_EQ(areas.numyears, (std::vector<std::int32_t>{10, -5}));
}

TEST(ControlFiles, EmptyListsStillNeedBothFiles) {
  temp_workspace ws;
  ws.write("Processing/project_areas.txt", "");
  EXPECT_THROW(modelio::read_project_areas(0), modelio::model_error);  // numyears.txt missing
  ws.write("Processing/numyears.txt", "");
  // A negative count gives empty lists, as zero does, instead of failing.
  EXPECT_TRUE(modelio::read_project_areas(-2).prodfilename.empty());
  // An odd count read as it stands: five names meet the end while reading the production list.
  ws.write("Processing/project_areas.txt", "a\nb\nc\nd\ne\n");
  try {
    modelio::read_project_areas(5, true);
    FAIL() << "expected the end of the file";
  } catch (const modelio::model_error& e) {
    // The five onsite names use up records 1 to 5, so the first production name is looked for in
    // record 6; 10 is twice the count passed.
    EXPECT_STREQ(e.what(),
                 "Processing/project_areas.txt: record 6: missing: Processing/fuel_parameters.txt line 4 asks for "
                 "10 names (its odd count is taken as the number of sub-projects); the file has 5");
  }
}

}  // namespace

namespace {

// The tags as the Python package forms them: each case its production files
// and the tags they get.
TEST(SubprojectTags, TheStemWithoutPrefixOrTheWholeNameWhenTaken) {
  const struct {
    std::vector<std::string_view> files;
    std::vector<std::string> tags;
  } cases[] = {
      {{"Production/prod_bakk.txt", "Production/prod_perm.txt"}, {"bakk", "perm"}},
      {{"Production/bakk.dat", "prod_.txt", "Production/prod_all.txt"}, {"bakk.dat", "prod_", "Production/prod_all.txt"}},
      {{"A/prod_x.txt", "B/prod_x.txt", "B/prod_x.txt", "x"}, {"x", "B/prod_x.txt", "B/prod_x.txt#2", "x#2"}},
      {{".txt"}, {".txt"}},
      {{}, {}},
  };
  // Order matters in the third case: the first file takes "x", the second falls back to its whole
  // name, and the third finds both taken and gets "#2". The last, whose short and whole names are
  // both "x", becomes "x#2".
  for (const auto& c : cases) EXPECT_EQ(modelio::subproject_tags(c.files), c.tags);
}

}  // namespace
