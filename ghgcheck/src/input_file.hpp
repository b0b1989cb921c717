#pragma once
// An input file read the way both programs read it, opened "old" through
// modelio and taken one record after another against the programs' layouts,
// except that a problem becomes a finding instead of ending the run.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ghgcheck/report.hpp"
#include "modelio/layout.hpp"
#include "modelio/record_codec.hpp"
#include "modelio/record_file.hpp"
#include "number_survey.hpp"
#include "wording.hpp"

namespace ghgcheck::detail {

// A file's identity on disk, the same for every name of it.
struct file_identity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;

  friend bool operator==(const file_identity&, const file_identity&) = default;
};

// stat() of `name`, links followed; nothing when it names no file.
std::optional<file_identity> identity_of(std::string_view name);

// Why a file's records are read, for the message about a missing one:
// `count` records, because of `why`, e.g. "Processing/numyears.txt:2 asks for 12".
struct record_need {
  long count = 0;
  std::string why;
};

enum class read_outcome : std::uint8_t {
  read,     // every field converted
  bad,      // read, with at least one field its descriptor cannot read
  missing,  // the file had no further record
};

class input_file {
 public:
  // Opens `name` as the programs do. When that fails, an error at
  // `named_at`: `ROLE "NAME": cannot open for reading: REASON`, and the file
  // stays closed; so it does for what is no regular file (a FIFO, a device),
  // which the programs refuse as well. A file opened counts as read.
  input_file(std::string_view name, std::string_view role, const location& named_at,
             std::vector<finding>& out, report& files);

  bool is_open() const noexcept { return file_.is_open(); }
  const std::string& name() const noexcept { return name_; }
  std::optional<file_identity> identity() const noexcept { return identity_; }

  // The line number of the record read last, and that record (valid until
  // the next read).
  long line() const noexcept { return file_.records(); }
  std::string_view record() const noexcept { return record_; }

  // Reads the next record into `items`. Every field its descriptor cannot
  // read is an error at its line and first column:
  //   `NAME: found "TEXT" where F13.0 expects a number`
  // with NAME from `field_names` (one per field), and "use blanks, not tabs"
  // when the text holds a tab. At the end of the file the first missing
  // record is an error at the line it would have had:
  //   `record 11 is missing: the file ends after 10 records, and WHY`
  // (`record 4 (file-name count) is missing: ...` when `record_name` is
  // given; "the file is empty" when it has none); later reads give `missing`
  // without a finding. A byte-order mark at the start of the file (an error)
  // and a tab in a text field (a warning; an error in a year) are found at
  // once; how the numbers are written is surveyed for survey_findings().
  read_outcome read(const modelio::record_layout& layout, std::span<const modelio::item_target> items,
                    std::span<const std::string_view> field_names, const record_need& need,
                    std::vector<finding>& out, std::string_view record_name = {});

  // Reads the next line as it stands, for a file that has no layout; false
  // at the end of the file, or after a read the system refuses (an error).
  bool next_line(std::string_view& line, std::vector<finding>& out);

  // Takes the first field of every record as a year, which should be four digits.
  void expect_years() noexcept { years_ = true; }

  // The findings on how the records read so far write their numbers, in line
  // order (see number_survey.hpp). A line that begins with a byte-order mark
  // or holds a tab is left out: its columns are not where they look.
  std::vector<finding> survey_findings() const { return survey_.findings(name_); }

  // The lines after the last record read that hold more than blanks: how
  // many, and the first one's number (the programs never read them).
  struct rest {
    long lines = 0;
    long first_line = 0;
  };
  rest read_rest();

  void close() noexcept;

 private:
  modelio::record_file file_;
  std::string name_;
  std::optional<file_identity> identity_;
  std::string_view record_;
  bool ended_ = false;
  bool years_ = false;
  number_survey survey_;
};

// Puts `later` (in line order) into `found` (in line order): each after the
// findings of its line and those before it.
void merge_by_line(std::vector<finding>& found, std::vector<finding> later);

inline void add_finding(std::vector<finding>& out, const finding_kind& kind, location where, std::string message) {
  out.push_back(make_finding(kind, std::move(where), std::move(message)));
}

}  // namespace ghgcheck::detail
