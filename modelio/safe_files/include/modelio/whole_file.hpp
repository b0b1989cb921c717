#pragma once
// A small file read whole, safely: opened without waiting (a FIFO at its
// name cannot stop the run), used only when it is a regular file no larger
// than a limit, its size taken once so that a file that grows meanwhile
// cannot make the read go on without end.

#include <cstddef>
#include <string>
#include <string_view>

namespace modelio {

struct whole_file {
  bool present = false;  // something is at the name
  std::string text;
  std::string problem;  // when present but not usable:
                        // "cannot open for reading: Permission denied", "not a regular file",
                        // "larger than 256 MiB", "cannot read: Input/output error"
};

// The file's bytes; not present when there is nothing at its name (ENOENT).
whole_file read_whole_file(std::string_view path, std::size_t largest);

}  // namespace modelio
