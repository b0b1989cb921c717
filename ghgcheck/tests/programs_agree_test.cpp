// The check against the programs themselves: on a copy of each broken
// working directory ghgtally and fuelswap run for real (fuelswap's pauses
// counted, not slept). Wherever a program stops, ghgcheck has an error there;
// where fuelswap stops is where ghgcheck says, after as many seconds of
// pauses; and a directory without errors lets both programs finish.

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>

#include "broken_workspaces.hpp"
#include "fuelswap/run.hpp"
#include "ghgcheck/check.hpp"
#include "ghgtally/run.hpp"
#include "modelio/error.hpp"

namespace {

using namespace ghgchecktest;

// The current directory for a scope.
class inside {
 public:
  explicit inside(const fs::path& dir) : previous_(fs::current_path()) { fs::current_path(dir); }
  inside(const inside&) = delete;
  inside& operator=(const inside&) = delete;
  ~inside() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

struct program_run {
  std::optional<modelio::failure_place> stop;  // where it ended with a failure
  long paused = 0;                             // seconds of pauses asked for
};

// A copy of the tree: files, folders, links as links, and a FIFO as a new
// FIFO (which a plain copy refuses).
void copy_tree(const fs::path& from, const fs::path& to) {
  for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path target = to / it->path().lexically_relative(from);
    const auto status = it->symlink_status();
    if (fs::is_symlink(status)) fs::copy_symlink(it->path(), target);
    else if (fs::is_directory(status)) fs::create_directory(target);
    else if (fs::is_fifo(status)) ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0) << target;
    else fs::copy_file(it->path(), target);
  }
}

template <class Run>
program_run run_on_copy(const temp_workspace& original, Run run) {
  temp_workspace copy(false);
  copy_tree(original.root(), copy.root());
  inside here(copy.root());
  program_run result;
  modelio::console out;
  modelio::run_io io{out, [&result](int seconds) { result.paused += seconds; }};
  try {
    run(io);
  } catch (const modelio::model_error& e) {
    result.stop = e.place();
  }
  return result;
}

std::string describe(const modelio::failure_place& p) { return p.file + " record " + std::to_string(p.record); }

// An error of the report that stands for the failure `p`: at its record, or
// for a failed open one that names the file.
bool has_error_for(const ghgcheck::report& r, const modelio::failure_place& p,
                   const std::optional<ghgcheck::location>& at = std::nullopt) {
  for (const ghgcheck::finding& f : r.findings()) {
    if (f.level != ghgcheck::severity::error) continue;
    if (at && (f.where.file != at->file || f.where.line != at->line)) continue;
    if (p.record > 0 ? f.where.file == p.file && f.where.line == p.record
                     : f.message.find("\"" + p.file + "\"") != std::string::npos)
      return true;
  }
  return false;
}

class ProgramsAgree : public ::testing::TestWithParam<broken_case> {};

TEST_P(ProgramsAgree, WhereTheProgramsStopTheCheckHasAnError) {
  const broken_case& c = GetParam();
  temp_workspace ws(false);
  write_base(ws);
  c.damage(ws);
  ghgcheck::report r;
  {
    inside here(ws.root());
    r = ghgcheck::check_working_directory();
  }
  const program_run tally = run_on_copy(ws, [](modelio::run_io& io) { ghgtally::run(io); });
  const program_run swap = run_on_copy(ws, [](modelio::run_io& io) { fuelswap::run(io); });

  if (tally.stop) {
    EXPECT_TRUE(has_error_for(r, *tally.stop)) << "ghgtally stops at " << describe(*tally.stop);
  }
  if (swap.stop) {
    ASSERT_TRUE(r.pauses.stop.has_value()) << "fuelswap stops at " << describe(*swap.stop);
    EXPECT_TRUE(has_error_for(r, *swap.stop, r.pauses.stop)) << "fuelswap stops at " << describe(*swap.stop);
    EXPECT_EQ(r.pauses.before_stop, swap.paused);
  } else {
    EXPECT_FALSE(r.pauses.stop.has_value());
    ASSERT_TRUE(r.pauses.complete.has_value());
    EXPECT_EQ(*r.pauses.complete, swap.paused);
  }
  if (r.errors() == 0) {
    EXPECT_FALSE(tally.stop.has_value()) << "ghgtally stops at " << describe(*tally.stop);
    EXPECT_FALSE(swap.stop.has_value()) << "fuelswap stops at " << describe(*swap.stop);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramsAgree, ::testing::ValuesIn(broken_cases()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
