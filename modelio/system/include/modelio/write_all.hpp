#pragma once
// The one loop that puts bytes on a descriptor: it resumes after an
// interrupted or partial write and stops at the first real failure.

#include <cstddef>
#include <string_view>

namespace modelio {

// Writes all of `bytes` to `fd`. Gives 0, or the errno of the write that
// failed; `written`, when given, receives how many bytes did reach `fd`.
int write_all(int fd, std::string_view bytes, std::size_t* written = nullptr) noexcept;

}  // namespace modelio
