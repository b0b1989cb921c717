#pragma once
// SHA-256 (FIPS 180-4), for the digests of a run manifest
// (modelio/run_manifest.hpp). Chosen over a shorter hash so that a digest
// there can be checked by hand with any tool (`sha256sum FILE`) and no two
// different inputs are taken for the same by chance:
//   sha256_hex("abc")
//       -> "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace modelio {

// A digest built from pieces fed one after the other; the same as one call
// over all the bytes at once.
class sha256 {
 public:
  sha256() noexcept;
  void update(std::string_view bytes) noexcept;
  // The 64 lowercase hexadecimal digits; the state is used up.
  std::string hex_digest() noexcept;

 private:
  void compress(const unsigned char* block) noexcept;

  std::array<std::uint32_t, 8> state_;
  std::array<unsigned char, 64> block_{};
  std::size_t filled_ = 0;
  std::uint64_t length_ = 0;  // bytes fed so far
};

std::string sha256_hex(std::string_view bytes);

}  // namespace modelio
