// Files replaced all or none: every file in place, or every old one as it
// was, and no temporary left either way.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

#include "modelio/error.hpp"
#include "modelio/file_system.hpp"
#include "modelio/interruption.hpp"
#include "modelio/replace_files.hpp"
#include "lock_holder.hpp"
#include "temp_workspace.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::temp_workspace;

using testsupport::names_in;

// The names in `dir`, each temporary's mark (program, process and random
// digits) shown as "*": ".a.txt.ghgmodel-4711-0123456789abcdef.new" -> ".a.txt.*.new".
std::vector<std::string> marked_names_in(const fs::path& dir) {
  static const std::regex mark("(ghg[a-z]+)-[0-9]+-[0-9a-f]{16}");
  std::vector<std::string> names;
  for (const std::string& n : names_in(dir)) names.push_back(std::regex_replace(n, mark, "*"));
  std::sort(names.begin(), names.end());
  return names;
}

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
    modelio::set_replacement_owner("ghgmodel", "");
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
    EXPECT_EQ(marked_names_in(ws.root() / "out"), (std::vector<std::string>{".a.txt.*.new", ".b.txt.*.new", "a.txt"}));
    // Named for this process, with digits no one can guess.
    for (const std::string& n : names_in(ws.root() / "out")) {
      if (!n.starts_with(".")) continue;
      EXPECT_TRUE(std::regex_match(n, std::regex("\\.[ab]\\.txt\\.ghgmodel-" + pid + "-[0-9a-f]{16}\\.new"))) << n;
    }
    r.begin("out/c.txt");
    r.write("c");
    r.write_to(b, " b2");
    r.put_in_place();
  }
  EXPECT_EQ(ws.read("out/a.txt"), "a1 a2");
  EXPECT_TRUE(ws.read("out/b.txt") == "b1 " + big + " b2");  // (not printed: 3 MB)
  EXPECT_EQ(ws.read("out/c.txt"), "c");
  EXPECT_EQ(names_in(ws.root() / "out"), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));

  // One not put in place is removed, and nothing else.
  ws.write("out/.a.txt.backup", "someone's");
  {
    modelio::file_replacement r;
    r.write_to(r.begin_ahead("out/a.txt"), "never placed");
    EXPECT_EQ(marked_names_in(ws.root() / "out"),
              (std::vector<std::string>{".a.txt.*.new", ".a.txt.backup", "a.txt", "b.txt", "c.txt"}));
  }
  EXPECT_EQ(names_in(ws.root() / "out"), (std::vector<std::string>{".a.txt.backup", "a.txt", "b.txt", "c.txt"}));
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
// and those as they were; the journal stays for the next run to try again.
int refusing_rename_and_restore(const char* from, const char* to) {
  if (std::string(from).ends_with(".old")) {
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
  // The files named as the user named the working directory ("ws").
  modelio::set_replacement_owner("ghgreport", "ws");
  const modelio::file_content files[] = {
      {"out/a.txt", "new a"}, {"out/n.txt", "new n"}, {"out/b.txt", "new b"}, {"out/c.txt", "new c"}};
  const std::string pid = std::to_string(::getpid());
  const std::string kept = "ws/out/\\.([ab])\\.txt\\.ghgreport-" + pid + "-[0-9a-f]{16}\\.old";
  const std::string message = failure_of([&] { modelio::replace_files(files); });
  EXPECT_TRUE(std::regex_match(message, std::regex("out/c\\.txt: cannot replace the file: Input/output error; left new: "
                                                   "ws/out/a\\.txt \\(the old file is " +
                                                   kept +
                                                   "; putting it back failed: Input/output error\\), ws/out/b\\.txt "
                                                   "\\(the old file is " +
                                                   kept +
                                                   "; putting it back failed: Input/output error\\); as they were: "
                                                   "ws/out/n\\.txt, ws/out/c\\.txt")))
      << message;
  EXPECT_EQ(ws.read("out/a.txt"), "new a");
  EXPECT_EQ(ws.read("out/c.txt"), "old c");
  EXPECT_EQ(marked_names_in(ws.root() / "out"),
            (std::vector<std::string>{".*.journal", ".a.txt.*.old", ".b.txt.*.old", "a.txt", "b.txt", "c.txt"}));
  for (const std::string& n : names_in(ws.root() / "out")) {
    if (n.starts_with(".a.txt.")) {
      EXPECT_EQ(ws.read("out/" + n), "old a");  // nothing lost
    }
  }

  modelio::set_replacement_owner("ghgmodel", "");
  // The next run puts them back, once renames work again.
  modelio::file_system = saved;
  EXPECT_TRUE(modelio::recover_replacements("out").empty());  // this process still lives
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
// after the first rename), the handler names the target, and then the
// files as they were.
int kept_name_lost_after_first(const char* from, const char* to) {
  const int done = std::rename(from, to);
  if (std::string(to).ends_with("a.txt")) {
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(to).parent_path())) {
      const std::string n = e.path().filename().string();
      if (n.starts_with(".a.txt.") && n.ends_with(".old")) std::filesystem::remove(e.path());
    }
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
                  (ws.root() / "out/.a.txt.ghgmodel-").string() + "[0-9]+-[0-9a-f]+\\.old\\)\n"
                                                                  "replace: the other files are as they were: " +
                  b + "\n");
  EXPECT_EQ(ws.read("out/a.txt"), "new a");
  EXPECT_EQ(ws.read("out/b.txt"), "old b");
  // The journal stays for the next run.
  EXPECT_EQ(marked_names_in(ws.root() / "out"), (std::vector<std::string>{".*.journal", "a.txt", "b.txt"}));
}

}  // namespace

namespace {

// A signal after the k-th rename or removal of a set's put_in_place (its
// three renames, then the two old files' second names and the journal
// removed), through the table of system calls.
int calls_before_signal = -1;
int signal_to_send = SIGTERM;
int rename_then_signal(const char* from, const char* to) {
  const int done = std::rename(from, to);
  if (calls_before_signal-- == 0) ::raise(signal_to_send);
  return done;
}
int unlink_then_signal(const char* path) {
  const int done = ::unlink(path);
  if (calls_before_signal-- == 0) ::raise(signal_to_send);
  return done;
}

constexpr int calls_of_the_set = 6;
constexpr int renames_of_the_set = 3;

struct signalled_set {
  temp_workspace ws{false};
  std::string a = (ws.root() / "out/a.txt").string();
  std::string n = (ws.root() / "out/n.txt").string();  // new in the set
  std::string b = (ws.root() / "out/b.txt").string();
  signalled_set() {
    ws.write("out/a.txt", "old a");
    ws.write("out/b.txt", "old b");
  }
  void replace(int after_call, int signal_number) const {
    modelio::handle_interruptions("replace");
    calls_before_signal = after_call;
    signal_to_send = signal_number;
    modelio::file_system.rename = rename_then_signal;
    modelio::file_system.unlink = unlink_then_signal;
    const modelio::file_content files[] = {{a, "new a"}, {n, "new n"}, {b, "new b"}};
    modelio::replace_files(files);
  }
  // All three new, or all as they were.
  void expect_whole(bool as_new, int after_call) const {
    SCOPED_TRACE("signal after call " + std::to_string(after_call));
    EXPECT_EQ(ws.read("out/a.txt"), as_new ? "new a" : "old a");
    EXPECT_EQ(ws.read("out/b.txt"), as_new ? "new b" : "old b");
    EXPECT_EQ(ws.exists("out/n.txt"), as_new);
    EXPECT_EQ(names_in(ws.root() / "out"), as_new ? (std::vector<std::string>{"a.txt", "b.txt", "n.txt"})
                                                  : (std::vector<std::string>{"a.txt", "b.txt"}));
  }
};

}  // namespace

// Up to and including the last rename the set is rolled back; after it
// (once the set is committed) it is completed: never some files new and
// others old, and no temporary, second name or journal left.
TEST(ReplaceFilesDeathTest, ASignalAfterAnyRenameOrRemovalLeavesTheSetWhole) {
  for (int k = 0; k < calls_of_the_set; ++k) {
    const signalled_set set;
    EXPECT_EXIT(set.replace(k, SIGTERM), ::testing::KilledBySignal(SIGTERM), "replace: interrupted by SIGTERM");
    set.expect_whole(k >= renames_of_the_set, k);
  }
}

// SIGKILL, which no handler sees, leaves the journal: the next run rolls the
// set back unless the journal says it was committed, and completes it if it
// does, saying which.
TEST(ReplaceFilesDeathTest, ASetKilledOutrightIsSettledByTheNextRun) {
  for (int k = 0; k < calls_of_the_set; ++k) {
    const signalled_set set;
    EXPECT_EXIT(set.replace(k, SIGKILL), ::testing::KilledBySignal(SIGKILL), "");
    const bool as_new = k >= renames_of_the_set;
    const std::vector<std::string> lines = modelio::recover_replacements((set.ws.root() / "out").string());
    const std::string which = "the replacement of 3 files that a run stopped outright \\(process [0-9]+\\) had begun: " +
                              set.a + ", " + set.n + ", " + set.b;
    // Killed after the journal went, the set was complete: nothing to say.
    ASSERT_EQ(lines.size(), k + 1 < calls_of_the_set ? 1u : 0u) << "signal after call " << k;
    if (!lines.empty()) {
      EXPECT_TRUE(std::regex_match(lines[0], std::regex(as_new ? "Completed " + which + " are new"
                                                               : "Rolled back " + which + " are as they were")))
          << lines[0];
    }
    set.expect_whole(as_new, k);
  }
}

// A journal is taken only from a process that has ended: one of a process
// that lives (here one that the system says is not ours to signal, another
// user's) is left as it is.
TEST(ReplaceFilesDeathTest, AJournalOfALiveProcessIsLeftAlone) {
  const signalled_set set;
  EXPECT_EXIT(set.replace(1, SIGKILL), ::testing::KilledBySignal(SIGKILL), "");
  const modelio::file_system_calls saved = modelio::file_system;
  modelio::file_system.kill = [](pid_t, int) {
    errno = EPERM;
    return -1;
  };
  const std::string out = (set.ws.root() / "out").string();
  const std::string_view targets[] = {set.a, set.n, set.b};
  EXPECT_TRUE(modelio::recover_replacements(out).empty());
  EXPECT_TRUE(modelio::remove_stale_temporaries(targets).empty());
  EXPECT_EQ(marked_names_in(set.ws.root() / "out"),
            (std::vector<std::string>{".*.journal", ".a.txt.*.old", ".b.txt.*.new", ".b.txt.*.old", "a.txt", "b.txt",
                                      "n.txt"}));
  modelio::file_system = saved;
  EXPECT_EQ(modelio::recover_replacements(out).size(), 1u);
  set.expect_whole(false, 1);

  // A journal cut short in its first line names no file and goes; one that
  // is not a journal of this system is not this system's to remove.
  const std::string gone = std::to_string(testsupport::ended_process());
  set.ws.write("out/.ghgreport-" + gone + "-0123456789abcdef.journal", "ghgmodel repl");
  set.ws.write("out/.ghgreport-" + gone + "-00000000ffffffff.journal", "a user's notes\n");
  EXPECT_TRUE(modelio::recover_replacements(out).empty());
  EXPECT_EQ(names_in(set.ws.root() / "out"),
            (std::vector<std::string>{".ghgreport-" + gone + "-00000000ffffffff.journal", "a.txt", "b.txt"}));
}
