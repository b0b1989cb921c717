// SHA-256, as FIPS 180-4 gives it, and with the x86 SHA extensions.

#include "modelio/sha256.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "modelio/processor_features.hpp"

namespace modelio {
namespace {

// clang-format off
constexpr std::array<std::uint32_t, 64> round_constants{
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
constexpr std::array<std::uint32_t, 8> initial_state{
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
// clang-format on

// FIPS 180-4's compression of one block, in plain code.
void compress_plain(std::array<std::uint32_t, 8>& state, const unsigned char* block) noexcept {
  std::array<std::uint32_t, 64> w{};
  // Each byte is widened before its shift: a plain byte would be promoted to int, which 0x80 << 24
  // does not fit. Bytes 61 62 63 80 give 0x61626380 whatever the host's byte order.
  for (std::size_t i = 0; i < 16; ++i)
    w[i] = std::uint32_t{block[4 * i]} << 24 | std::uint32_t{block[4 * i + 1]} << 16 |
           std::uint32_t{block[4 * i + 2]} << 8 | std::uint32_t{block[4 * i + 3]};
  for (std::size_t i = 16; i < 64; ++i) {
    const std::uint32_t s0 = std::rotr(w[i - 15], 7) ^ std::rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const std::uint32_t s1 = std::rotr(w[i - 2], 17) ^ std::rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  // The rounds work on a copy, as the last loop adds their result to the state the block began
  // with.
  std::array<std::uint32_t, 8> v = state;
  for (std::size_t i = 0; i < 64; ++i) {
    const std::uint32_t s1 = std::rotr(v[4], 6) ^ std::rotr(v[4], 11) ^ std::rotr(v[4], 25);
    const std::uint32_t choice = (v[4] & v[5]) ^ (~v[4] & v[6]);
    const std::uint32_t t1 = v[7] + s1 + choice + round_constants[i] + w[i];
    const std::uint32_t s0 = std::rotr(v[0], 2) ^ std::rotr(v[0], 13) ^ std::rotr(v[0], 22);
    const std::uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
    const std::uint32_t t2 = s0 + majority;
    // The list is built in full before it is assigned, so each v on the right is still the old
    // value. v[7] drops out, having gone into t1.
    v = {t1 + t2, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
  }
  for (std::size_t i = 0; i < 8; ++i) state[i] += v[i];
}

#if defined(__x86_64__)
// The same with SHA-NI: the state held as ABEF and CDGH, four rounds per
// step of the message schedule, two by each sha256rnds2.
__attribute__((target("sha,sse4.1"))) void compress_with_extensions(std::array<std::uint32_t, 8>& state,
                                                                    const unsigned char* blocks,
                                                                    std::size_t count) noexcept {
  // Reverses the bytes within each 32-bit lane: message bytes 61 62 63 80 load as 0x61626380.
  const __m128i byte_order = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
  __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0]));
  __m128i cdgh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4]));
  t = _mm_shuffle_epi32(t, 0xB1);        // CDAB
  cdgh = _mm_shuffle_epi32(cdgh, 0x1B);  // EFGH
  // Lanes are named from the highest down. This joins AB, the low half of t, to EF, the high half
  // of cdgh. The blend must come after it, as it overwrites EF with CD.
  __m128i abef = _mm_alignr_epi8(t, cdgh, 8);
  cdgh = _mm_blend_epi16(cdgh, t, 0xF0);
  for (std::size_t b = 0; b < count; ++b) {
    const unsigned char* block = blocks + 64 * b;
    const __m128i abef_before = abef;
    const __m128i cdgh_before = cdgh;
    __m128i w[4];  // the last four groups of four words (a std::array would drop the type's alignment)
    for (std::size_t g = 0; g < 16; ++g) {
      __m128i words;
      if (g < 4) {
        words = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * g)), byte_order);
      } else {
        // W[t-16] + s0(W[t-15]) + W[t-7], then + s1(W[t-2]).
        const __m128i seven_back = _mm_alignr_epi8(w[(g - 1) % 4], w[(g - 2) % 4], 4);
        words = _mm_sha256msg1_epu32(w[(g - 4) % 4], w[(g - 3) % 4]);
        words = _mm_add_epi32(words, seven_back);
        // W[18] and W[19] need W[16] and W[17], made in this same step; the instruction feeds them
        // forward itself.
        words = _mm_sha256msg2_epu32(words, w[(g - 1) % 4]);
      }
      // Replaces the group sixteen words back, which no later step reads.
      w[g % 4] = words;
      __m128i message =
          _mm_add_epi32(words, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&round_constants[4 * g])));
      // After two rounds the old ABEF is the new CDGH, so only a new ABEF is computed, and it
      // lands in cdgh. The second call swaps the roles back, so both names are right again when
      // the step ends.
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
      // sha256rnds2 reads only the low two words of message, so the upper two are moved down.
      message = _mm_shuffle_epi32(message, 0x0E);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, message);
    }
    abef = _mm_add_epi32(abef, abef_before);
    cdgh = _mm_add_epi32(cdgh, cdgh_before);
  }
  t = _mm_shuffle_epi32(abef, 0x1B);      // FEBA
  cdgh = _mm_shuffle_epi32(cdgh, 0xB1);   // DCHG
  abef = _mm_blend_epi16(t, cdgh, 0xF0);  // DCBA
  cdgh = _mm_alignr_epi8(cdgh, t, 8);     // HGFE
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), abef);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), cdgh);
}
#endif

sha256_kernel best_kernel() noexcept {
  return modelio::runs_sha_extensions() ? sha256_kernel::sha_extensions : sha256_kernel::plain;
}

}  // namespace

bool sha256_kernel_runs_here(sha256_kernel kernel) noexcept {
  return kernel == sha256_kernel::plain || runs_sha_extensions();
}

sha256::sha256() noexcept : sha256(best_kernel()) {}

// A kernel that cannot run here is quietly replaced by the plain one, so compress can go by
// kernel_ alone.
sha256::sha256(sha256_kernel kernel) noexcept
    : kernel_(sha256_kernel_runs_here(kernel) ? kernel : sha256_kernel::plain), state_(initial_state) {}

void sha256::compress(const unsigned char* blocks, std::size_t count) noexcept {
#if defined(__x86_64__)
  if (kernel_ == sha256_kernel::sha_extensions) {
    compress_with_extensions(state_, blocks, count);
    return;
  }
#endif
  for (std::size_t b = 0; b < count; ++b) compress_plain(state_, blocks + 64 * b);
}

// On return filled_ is below 64. From empty, 100 bytes compress one block directly and leave 36 in
// block_; 100 more fill it with 28, compress another block directly and leave 8.
void sha256::update(std::string_view bytes) noexcept {
  length_ += bytes.size();
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t left = bytes.size();
  // Whole blocks straight from the bytes; the rest gathered in block_.
  while (left > 0) {
    // Only with block_ empty: bytes waiting there come earlier in the message and must be
    // compressed first.
    if (filled_ == 0 && left >= block_.size()) {
      const std::size_t blocks = left / block_.size();
      compress(data, blocks);
      data += blocks * block_.size();
      left -= blocks * block_.size();
      continue;
    }
    const std::size_t take = std::min(left, block_.size() - filled_);
    std::copy(data, data + take, block_.begin() + static_cast<std::ptrdiff_t>(filled_));
    filled_ += take;
    data += take;
    left -= take;
    if (filled_ == block_.size()) {
      compress(block_.data(), 1);
      filled_ = 0;
    }
  }
}

// Pads and compresses into state_ itself and resets neither state_ nor length_, so an object gives
// one digest and takes no more input after it.
std::string sha256::hex_digest() noexcept {
  const std::uint64_t bits = length_ * 8;
  // A one bit, zeros up to 8 bytes before a block's end, then the length in bits.
  block_[filled_++] = 0x80;
  // A tail of 55 bytes plus the 0x80 makes 56 and leaves room for the length; a tail of 56 makes
  // 57 and needs a second block.
  if (filled_ > 56) {
    while (filled_ < 64) block_[filled_++] = 0;
    compress(block_.data(), 1);
    filled_ = 0;
  }
  while (filled_ < 56) block_[filled_++] = 0;
  // Highest byte first: a message of 3 bytes has 24 bits, stored as seven zeros and 0x18.
  for (int i = 7; i >= 0; --i) block_[filled_++] = static_cast<unsigned char>(bits >> (8 * i));
  compress(block_.data(), 1);
  filled_ = 0;
  constexpr std::string_view hex = "0123456789abcdef";
  std::string out;
  out.reserve(64);
  // The highest four bits go first and leading zeros stay, so each word gives 8 digits, 64 in all.
  for (const std::uint32_t word : state_)
    for (int shift = 28; shift >= 0; shift -= 4) out += hex[(word >> shift) & 0xf];
  return out;
}

std::string sha256_hex(std::string_view bytes) {
  sha256 h;
  h.update(bytes);
  return h.hex_digest();
}

}  // namespace modelio
