#pragma once
// The hand-written uncertainty file, read whole. A failure is a model_error
// naming the file.

#include <string>
#include <string_view>

namespace ghguncertainty {

// The whole file, or a model_error such as
//   Processing/uncertainty.txt: cannot open for reading: No such file or directory
std::string read_text_file(std::string_view path);

}  // namespace ghguncertainty
