#pragma once
// An input file read the way both programs read it, opened "old" through
// modelio and taken one record after another against the programs' layouts,
// except that a problem becomes a finding instead of ending the run.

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
  // stays closed. A name that is neither a regular file nor a directory (a
  // FIFO, a device) is not opened: reading it could block or never end, so
  // it is a warning that it goes unchecked. A file opened counts as read.
  input_file(std::string_view name, std::string_view role, const location& named_at,
             std::vector<finding>& out, report& files);

  bool is_open() const noexcept { return file_.is_open(); }
  const std::string& name() const noexcept { return name_; }
  std::optional<file_identity> identity() const noexcept { return identity_; }

  // Whether the name was left unread because it is no regular file.
  bool skipped() const noexcept { return skipped_; }

  // The line number of the record read last, and that record (valid until
  // the next read).
  long line() const noexcept { return file_.records(); }
  std::string_view record() const noexcept { return record_; }

  // Reads the next record into `items`. Every field its descriptor cannot
  // read is an error at its line and first column:
  //   `NAME: found "TEXT" where F13.0 expects a number`
  // with NAME from `field_names` (one per field). At the end of the file the
  // first missing record is an error at the line it would have had:
  //   `record 11 is missing: the file ends after 10 records, and WHY`
  // (`record 4 (numfiles) is missing: ...` when `record_name` is given);
  // later reads give `missing` without a finding. A number that reads but
  // may not be meant so (it ends at a comma, or has a blank inside) is a
  // warning at its first column.
  read_outcome read(const modelio::record_layout& layout, std::span<const modelio::item_target> items,
                    std::span<const std::string_view> field_names, const record_need& need,
                    std::vector<finding>& out, std::string_view record_name = {});

  void close() noexcept;

 private:
  void warn_of_doubtful_numbers(const modelio::record_layout& layout, std::span<const std::string_view> field_names,
                                const std::vector<bool>& bad_field, std::vector<finding>& out);

  modelio::record_file file_;
  std::string name_;
  std::optional<file_identity> identity_;
  std::string_view record_;
  bool skipped_ = false;
  bool ended_ = false;
};

inline void add_error(std::vector<finding>& out, location where, std::string message) {
  out.push_back({std::move(where), severity::error, std::move(message)});
}
inline void add_warning(std::vector<finding>& out, location where, std::string message) {
  out.push_back({std::move(where), severity::warning, std::move(message)});
}

}  // namespace ghgcheck::detail
