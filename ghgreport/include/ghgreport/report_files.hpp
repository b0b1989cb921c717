#pragma once
// Writing the report into Report/ of the working directory. The folder is
// made when missing; each file is written in full to a new temporary file
// beside it and then renamed over the old one, so a reader never sees half a
// file, and a link standing at the file's name is replaced rather than
// written through. The files are replaced all or none: every one is written
// and every target checked before the first rename, and a rename that still
// fails puts back the files renamed before it. No temporary file is left.
// Nothing else in the folder is touched. A failure is a modelio::model_error
// naming the file.

#include <span>
#include <string>
#include <string_view>

namespace ghgreport {

inline constexpr std::string_view report_dir = "Report";
inline constexpr std::string_view csv_name = "Report/stages.csv";
inline constexpr std::string_view page_name = "Report/index.html";

struct report_file {
  std::string_view path;  // relative to the working directory, inside Report/
  std::string_view content;
};

// Writes all files, then puts them in place, any number of them: a list of
// names and contents.
void replace_report_files(std::span<const report_file> files);

}  // namespace ghgreport
