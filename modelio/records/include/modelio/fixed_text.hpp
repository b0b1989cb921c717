#pragma once
// Fixed-length texts: the 4-, 13-, 22-, 24-, 31- and 49-character values that
// the record files carry. A text always holds its full length; shorter
// content is followed by blanks, exactly as it stands in a record.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace modelio {

template <std::size_t N>
struct fixed_text {
  std::array<char, N> chars;

  constexpr fixed_text() noexcept { chars.fill(' '); }

  // The first N characters of `content`, filled up with blanks:
  //   fixed_text<6>("abc").view() == "abc   "
  constexpr explicit fixed_text(std::string_view content) noexcept {
    chars.fill(' ');
    std::copy_n(content.begin(), std::min(content.size(), N), chars.begin());
  }

  static constexpr std::size_t size() noexcept { return N; }

  // All N characters, trailing blanks included.
  constexpr std::string_view view() const noexcept { return {chars.data(), N}; }

  // Without the trailing blanks: the form in which a text names a file.
  //   fixed_text<8>("a b").trimmed() == "a b"
  constexpr std::string_view trimmed() const noexcept {
    std::size_t n = N;
    while (n > 0 && chars[n - 1] == ' ') --n;
    return {chars.data(), n};
  }

  friend constexpr bool operator==(const fixed_text&, const fixed_text&) = default;
};

using text4 = fixed_text<4>;
using text13 = fixed_text<13>;
using text22 = fixed_text<22>;
using text24 = fixed_text<24>;
using text31 = fixed_text<31>;
using text49 = fixed_text<49>;

}  // namespace modelio
