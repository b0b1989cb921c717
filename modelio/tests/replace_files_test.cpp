// Files replaced all or none: every file in place, or every old one as it
// was, and no temporary left either way.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "modelio/error.hpp"
#include "modelio/file_system.hpp"
#include "modelio/interruption.hpp"
#include "modelio/replace_files.hpp"
#include "temp_workspace.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::temp_workspace;

using testsupport::names_in;

std::string failure_of(const std::function<void()>& run) {
  try {
    run();
  } catch (const modelio::model_error& e) {
    return e.what();
  }
  return "no failure";
}

// A rename that fails for the target named.
const char* refused_target = nullptr;
int refusing_rename(const char* from, const char* to) {
  if (refused_target != nullptr && std::string(to) == refused_target) {
    errno = EIO;
    return -1;
  }
  return std::rename(from, to);
}

class ReplaceFiles : public ::testing::Test {
 protected:
  temp_workspace ws;
  const modelio::file_system_calls saved = modelio::file_system;
  void TearDown() override {
    modelio::file_system = saved;
    refused_target = nullptr;
  }
};

TEST_F(ReplaceFiles, EveryFileInPlaceWithNoTemporaryLeft) {
  ws.write("out/a.txt", "old a");
  const std::string big(3u << 20, 'x');  // past the write buffer
  const modelio::file_content files[] = {{"out/a.txt", "new a"}, {"out/b.txt", big}};
  modelio::replace_files(files);
  EXPECT_EQ(ws.read("out/a.txt"), "new a");
  EXPECT_EQ(ws.read("out/b.txt"), big);
  EXPECT_EQ(names_in(ws.root() / "out"), (std::vector<std::string>{"a.txt", "b.txt"}));

  // Written piece by piece.
  modelio::file_replacement r;
  r.begin("out/a.txt");
  r.write("one ");
  r.write("two");
  r.begin("out/b.txt");
  r.put_in_place();
  EXPECT_EQ(ws.read("out/a.txt"), "one two");
  EXPECT_EQ(ws.read("out/b.txt"), "");
}

// Files begun ahead are written side by side, under names that say whose
// they are, and put in place in the order begun, with those begun after.
TEST_F(ReplaceFiles, FilesBegunAheadAreWrittenSideBySide) {
  ws.write("out/a.txt", "old a");
  const std::string pid = std::to_string(::getpid());
  const std::string big(3u << 20, 'y');
  {
    modelio::file_replacement r;
    const std::size_t a = r.begin_ahead("out/a.txt");
    const std::size_t b = r.begin_ahead("out/b.txt");
    r.write_to(b, "b1 ");
    r.write_to(a, "a1 ");
    r.write_to(b, big);
    r.write_to(a, "a2");
    EXPECT_EQ(names_in(ws.root() / "out"),
              (std::vector<std::string>{".a.txt.part." + pid + ".0", ".b.txt.part." + pid + ".0", "a.txt"}));
    r.begin("out/c.txt");
    r.write("c");
    r.write_to(b, " b2");
    r.put_in_place();
  }
  EXPECT_EQ(ws.read("out/a.txt"), "a1 a2");
  EXPECT_TRUE(ws.read("out/b.txt") == "b1 " + big + " b2");  // (not printed: 3 MB)
  EXPECT_EQ(ws.read("out/c.txt"), "c");
  EXPECT_EQ(names_in(ws.root() / "out"), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));

  // One not put in place is removed; a name in use is passed over.
  ws.write("out/.a.txt.part." + pid + ".0", "someone's");
  {
    modelio::file_replacement r;
    r.write_to(r.begin_ahead("out/a.txt"), "never placed");
    EXPECT_TRUE(ws.exists("out/.a.txt.part." + pid + ".1"));
  }
  EXPECT_EQ(names_in(ws.root() / "out"),
            (std::vector<std::string>{".a.txt.part." + pid + ".0", "a.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(ws.read("out/a.txt"), "a1 a2");
}

TEST_F(ReplaceFiles, ATargetThatCannotBeReplacedLeavesEveryOldFile) {
  ws.write("out/a.txt", "old a");
  ws.make_dir("out/b.txt/inside");
  const modelio::file_content files[] = {{"out/a.txt", "new a"}, {"out/b.txt", "new b"}, {"out/c.txt", "new c"}};
  EXPECT_EQ(failure_of([&] { modelio::replace_files(files); }), "out/b.txt: cannot replace the file: Is a directory");
  EXPECT_EQ(ws.read("out/a.txt"), "old a");
  EXPECT_EQ(names_in(ws.root() / "out"), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(ReplaceFiles, ARenameThatFailsPutsBackTheFilesRenamedBeforeIt) {
  ws.write("out/a.txt", "old a");
  ws.write("out/c.txt", "old c");
  modelio::file_system.rename = refusing_rename;
  refused_target = "out/c.txt";
  const modelio::file_content files[] = {{"out/a.txt", "new a"}, {"out/b.txt", "new b"}, {"out/c.txt", "new c"}};
  EXPECT_EQ(failure_of([&] { modelio::replace_files(files); }),
            "out/c.txt: cannot replace the file: Input/output error");
  EXPECT_EQ(ws.read("out/a.txt"), "old a");  // its old content back
  EXPECT_EQ(ws.read("out/c.txt"), "old c");
  // b.txt, new in this replacement, is gone again; no temporary, no kept link.
  EXPECT_EQ(names_in(ws.root() / "out"), (std::vector<std::string>{"a.txt", "c.txt"}));
}

// The rename to c.txt fails, and so does every rename that would put an old
// file back: the message names each file left new, where its old content is,
// and those as they were.
int refusing_rename_and_restore(const char* from, const char* to) {
  if (std::string(from).find(".old.") != std::string::npos) {
    errno = EIO;
    return -1;
  }
  return refusing_rename(from, to);
}

TEST_F(ReplaceFiles, ARollbackThatFailsNamesEveryFileLeftNewOrAsItWas) {
  ws.write("out/a.txt", "old a");
  ws.write("out/b.txt", "old b");
  ws.write("out/c.txt", "old c");
  modelio::file_system.rename = refusing_rename_and_restore;
  refused_target = "out/c.txt";
  const modelio::file_content files[] = {
      {"out/a.txt", "new a"}, {"out/n.txt", "new n"}, {"out/b.txt", "new b"}, {"out/c.txt", "new c"}};
  const std::string pid = std::to_string(::getpid());
  EXPECT_EQ(failure_of([&] { modelio::replace_files(files); }),
            "out/c.txt: cannot replace the file: Input/output error; left new: out/a.txt (the old file is out/.a.txt.old." +
                pid + ".0; putting it back failed: Input/output error), out/b.txt (the old file is out/.b.txt.old." +
                pid + ".0; putting it back failed: Input/output error); as they were: out/n.txt, out/c.txt");
  EXPECT_EQ(ws.read("out/a.txt"), "new a");
  EXPECT_EQ(ws.read("out/.a.txt.old." + pid + ".0"), "old a");  // nothing lost
  EXPECT_EQ(ws.read("out/c.txt"), "old c");
  EXPECT_EQ(names_in(ws.root() / "out"), (std::vector<std::string>{".a.txt.old." + pid + ".0",
                                                                   ".b.txt.old." + pid + ".0", "a.txt", "b.txt",
                                                                   "c.txt"}));
}

TEST_F(ReplaceFiles, TheFolderIsMadeWhenMissingAndAFileAtItsNameIsRefused) {
  modelio::make_folder("Report", "report folder");
  modelio::make_folder("Report", "report folder");
  EXPECT_TRUE(fs::is_directory(ws.root() / "Report"));
  ws.write("Plain", "x");
  EXPECT_EQ(failure_of([] { modelio::make_folder("Plain", "report folder"); }),
            "Plain: cannot make the report folder: something that is not a folder has its name");
}

// An interruption ends the process at once, with no destructor run: the
// handler removes the temporaries and the old files' kept links itself, and
// puts back the old files of targets renamed over already. Here the signal
// comes while a file is still being written, and then in the middle of the
// renames.
int interrupting_rename(const char* from, const char* to) {
  if (std::string(to).ends_with("b.txt")) ::raise(SIGTERM);
  return std::rename(from, to);
}

TEST(ReplaceFilesDeathTest, AnInterruptionLeavesNoTemporaryBehind) {
  temp_workspace ws(false);
  const std::string a = (ws.root() / "out/a.txt").string();
  const std::string b = (ws.root() / "out/b.txt").string();
  ws.write("out/a.txt", "old a");
  ws.write("out/b.txt", "old b");
  const auto while_writing = [&] {
    modelio::handle_interruptions("replace");
    modelio::file_replacement r;
    r.begin(a);
    r.write("new a");
    r.begin(b);
    r.write("new b");
    ::raise(SIGTERM);
  };
  EXPECT_EXIT(while_writing(), ::testing::KilledBySignal(SIGTERM), "replace: interrupted by SIGTERM");
  EXPECT_EQ(ws.read("out/a.txt"), "old a");
  EXPECT_EQ(names_in(ws.root() / "out"), (std::vector<std::string>{"a.txt", "b.txt"}));

  // n.txt, new in this replacement, and a.txt are renamed when the signal
  // comes: n.txt is removed again, a.txt gets its old content back.
  const std::string n = (ws.root() / "out/n.txt").string();
  const auto while_renaming = [&] {
    modelio::handle_interruptions("replace");
    modelio::file_system.rename = interrupting_rename;
    const modelio::file_content files[] = {{n, "new n"}, {a, "new a"}, {b, "new b"}};
    modelio::replace_files(files);
  };
  EXPECT_EXIT(while_renaming(), ::testing::KilledBySignal(SIGTERM), "replace: interrupted by SIGTERM");
  EXPECT_EQ(ws.read("out/a.txt"), "old a");
  EXPECT_EQ(ws.read("out/b.txt"), "old b");
  EXPECT_EQ(names_in(ws.root() / "out"), (std::vector<std::string>{"a.txt", "b.txt"}));
}

// Where an old file cannot be put back (here its kept name is taken away
// after the first rename), the handler names the target and the kept name.
int kept_name_lost_after_first(const char* from, const char* to) {
  const int done = std::rename(from, to);
  if (std::string(to).ends_with("a.txt")) {
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(to).parent_path()))
      if (e.path().filename().string().starts_with(".a.txt.old.")) std::filesystem::remove(e.path());
    ::raise(SIGTERM);
  }
  return done;
}

TEST(ReplaceFilesDeathTest, AnInterruptionNamesEveryFileItCouldNotPutBack) {
  temp_workspace ws(false);
  const std::string a = (ws.root() / "out/a.txt").string();
  const std::string b = (ws.root() / "out/b.txt").string();
  ws.write("out/a.txt", "old a");
  ws.write("out/b.txt", "old b");
  const auto while_renaming = [&] {
    modelio::handle_interruptions("replace");
    modelio::file_system.rename = kept_name_lost_after_first;
    const modelio::file_content files[] = {{a, "new a"}, {b, "new b"}};
    modelio::replace_files(files);
  };
  EXPECT_EXIT(while_renaming(), ::testing::KilledBySignal(SIGTERM),
              "replace: " + a + ": left new: its old file could not be put back \\(kept as " +
                  (ws.root() / "out/.a.txt.old.").string() + "[0-9]+\\.0\\)");
  EXPECT_EQ(ws.read("out/a.txt"), "new a");
  EXPECT_EQ(ws.read("out/b.txt"), "old b");
  EXPECT_EQ(names_in(ws.root() / "out"), (std::vector<std::string>{"a.txt", "b.txt"}));
}

}  // namespace
