#pragma once
// SHA-256 (FIPS 180-4), for the digests of a run manifest
// (modelio/run_manifest.hpp). Chosen over a shorter hash so that a digest
// there can be checked by hand with any tool (`sha256sum FILE`) and no two
// different inputs are taken for the same by chance:
//   sha256_hex("abc")
//       -> "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace modelio {

// How the blocks are compressed: in plain code, or with the processor's SHA
// extensions (x86 SHA-NI, some ten times faster), the same digests. The
// best that runs here is the default; tests run each.
enum class sha256_kernel : std::uint8_t {
  plain,
  sha_extensions,
};
bool sha256_kernel_runs_here(sha256_kernel kernel) noexcept;

// A digest built from pieces fed one after the other; the same as one call
// over all the bytes at once.
class sha256 {
 public:
  sha256() noexcept;
  explicit sha256(sha256_kernel kernel) noexcept;
  void update(std::string_view bytes) noexcept;
  // The 64 lowercase hexadecimal digits; the state is used up.
  std::string hex_digest() noexcept;

 private:
  void compress(const unsigned char* blocks, std::size_t count) noexcept;

  sha256_kernel kernel_;
  std::array<std::uint32_t, 8> state_;
  std::array<unsigned char, 64> block_{};
  std::size_t filled_ = 0;
  std::uint64_t length_ = 0;  // bytes fed so far
};

std::string sha256_hex(std::string_view bytes);

}  // namespace modelio
