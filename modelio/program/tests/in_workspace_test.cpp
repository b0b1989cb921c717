// Files named as the user would name them from where the program started:
// only paths in the working directory get the directory in front.

#include <gtest/gtest.h>

#include "modelio/console.hpp"
#include "modelio/program.hpp"

namespace {

TEST(InWorkspace, OnlyPathsInTheWorkingDirectoryGetTheDirectory) {
  struct named {
    const char* directory;
    const char* file;
    const char* shown;
  };
  const named cases[] = {
      {"ws", "Production/prod_a.txt", "ws/Production/prod_a.txt"},
      {"ws/", "Report", "ws/Report"},
      {"/abs/ws", "Processing/numyears.txt", "/abs/ws/Processing/numyears.txt"},
      {"ws", "/tmp/elsewhere.txt", "/tmp/elsewhere.txt"},  // absolute
      {"ws", "standard output", "standard output"},        // the console, no file
      {"ws", "", ""},
      {".", "Report", "Report"},
      {"", "Report", "Report"},
  };
  for (const named& c : cases) {
    SCOPED_TRACE(std::string(c.directory) + " + " + c.file);
    EXPECT_EQ(modelio::in_workspace(c.directory, c.file), c.shown);
  }
  EXPECT_EQ(std::string(modelio::console_name), "standard output");

  const modelio::model_error e({"Production/x.txt", 3}, "missing");
  const modelio::model_error named = modelio::named_in_workspace(e, "ws");
  EXPECT_STREQ(named.what(), "ws/Production/x.txt: record 3: missing");
  EXPECT_EQ(named.place().record, 3);
  // Named once: the program boundary names again what a run named itself
  // (a file of another directory), and leaves it as it is.
  EXPECT_STREQ(modelio::named_in_workspace(named, "ws").what(), "ws/Production/x.txt: record 3: missing");
  EXPECT_STREQ(modelio::named_in_workspace(modelio::named_in_workspace(e, "other"), "ws").what(),
               "other/Production/x.txt: record 3: missing");
}

}  // namespace
