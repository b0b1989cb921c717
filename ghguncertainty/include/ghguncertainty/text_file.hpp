#pragma once
// The hand-written uncertainty file, read whole: only a regular file of at
// most largest_text_file bytes, opened without waiting (modelio/whole_file.hpp).
// A failure is a model_error naming the file.

#include <cstddef>
#include <string>
#include <string_view>

namespace ghguncertainty {

inline constexpr std::size_t largest_text_file = std::size_t{16} << 20;

// The whole file, or a model_error such as
//   Processing/uncertainty.txt: cannot open for reading: No such file or directory
//   Processing/uncertainty.txt: not a regular file
//   Processing/uncertainty.txt: larger than 16 MiB
std::string read_text_file(std::string_view path);

}  // namespace ghguncertainty
