#pragma once
// The one error type of the system. Every failed file access, every field that
// its descriptor cannot read and every failed write ends the run through it;
// only a program's main catches it, flushes what was written, prints
// `what()` as one line on standard error and returns 2.

#include <stdexcept>
#include <string>
#include <string_view>

namespace modelio {

struct failure_place {
  std::string file;      // the file concerned, as named by the run ("standard output" for the console)
  long record = 0;       // 1-based record number, 0 when no record is concerned (a failed open)
  int first_column = 0;  // columns of the field concerned, 0 when not a field failure
  int last_column = 0;
  std::string field{};  // the field's plain name, "oil produced"; empty when unknown
  // `file` is named as the user would name it (modelio::named_in_workspace):
  // the program boundary names it no further.
  bool as_user_names_it = false;
};

class model_error : public std::runtime_error {
 public:
  model_error(failure_place place, std::string cause, int error_number = 0);

  const failure_place& place() const noexcept { return place_; }
  const std::string& cause() const noexcept { return cause_; }
  // The errno of the system call that failed; 0 when no call failed (a
  // field its descriptor cannot read, a missing record, ...).
  int error_number() const noexcept { return error_number_; }

 private:
  failure_place place_;
  std::string cause_;
  int error_number_ = 0;
};

// The choke point that raises the error. The message reads
//   Production/prod_a.txt: record 3, columns 18-30 (natural gas produced): "12x4" is not a number (F13.0 in ...)
//   Processing/numyears.txt: cannot open for reading: No such file or directory
[[noreturn]] void fail(failure_place place, std::string cause, int error_number = 0);

// Whether a failed call ran out of what the operating system lends a run
// (open files, memory) rather than met a fault of the file concerned: the
// working directory is then as good as before, and the run could not run.
bool ran_out_of_resources(int error_number) noexcept;

// `text` with control characters and bytes outside printable ASCII shown as
// escapes (\t, \x0d), so that a message stays one readable line.
std::string printable(std::string_view text);

// The operating system's reason for the last failed call (strerror of errno).
std::string system_reason(int error_number);

}  // namespace modelio
