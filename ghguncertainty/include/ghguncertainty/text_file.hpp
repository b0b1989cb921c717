#pragma once
// Whole text files: the hand-written uncertainty file in, the two result
// files out. An output is written beside its target under a temporary name
// and renamed over it only once complete, so a failed run leaves the old
// file (or none), never half of one. Every failure is a model_error naming
// the file.

#include <string>
#include <string_view>

namespace ghguncertainty {

// The whole file, or a model_error such as
//   Processing/uncertainty.txt: cannot open for reading: No such file or directory
std::string read_text_file(std::string_view path);

// Makes the folder unless it is there already.
void make_folder(std::string_view path);

// A new file beside `target`, removed again unless put in place.
class replacement_file {
 public:
  explicit replacement_file(std::string_view target);
  replacement_file(const replacement_file&) = delete;
  replacement_file& operator=(const replacement_file&) = delete;
  ~replacement_file();

  // Appends to the file; written out in large pieces.
  void write(std::string_view bytes);
  // Writes the rest and closes; a failure at close is a failure too.
  void finish();
  // Renames the finished file over its target.
  void put_in_place();

 private:
  [[noreturn]] void fail_on(int error_number) const;
  void drain();

  std::string target_;
  std::string path_;
  std::string buffer_;
  int fd_ = -1;
  bool placed_ = false;
};

}  // namespace ghguncertainty
