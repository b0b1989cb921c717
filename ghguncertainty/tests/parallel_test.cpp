// Work spread over threads kept from one call to the next: every piece is
// done once, whatever the number of threads, in a call made from inside a
// piece, and after a call whose piece failed.

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <vector>

#include "ghguncertainty/parallel.hpp"

namespace {

using ghguncertainty::for_each_piece;

// How often each of `count` items was visited, and by workers below `threads`.
std::vector<int> visits(unsigned threads, std::size_t count, std::size_t piece, bool nested) {
  std::vector<std::atomic<int>> seen(count);
  std::atomic<bool> worker_in_range{true};
  for_each_piece(threads, count, piece, [&](unsigned worker, std::size_t begin, std::size_t end) {
    if (worker >= threads) worker_in_range = false;
    for (std::size_t i = begin; i < end; ++i) {
      if (nested) {
        for_each_piece(3, 4, 1, [&](unsigned, std::size_t b, std::size_t e) {
          if (b == 0 && e >= 1) seen[i].fetch_add(1);
        });
      } else {
        seen[i].fetch_add(1);
      }
    }
  });
  EXPECT_TRUE(worker_in_range.load());
  std::vector<int> out;
  out.reserve(seen.size());
  for (const auto& s : seen) out.push_back(s.load());
  return out;
}

TEST(Parallel, EveryPieceOnceOnAnyNumberOfThreads) {
  for (const unsigned threads : {1u, 2u, 5u, 16u, 3u}) {
    for (const bool nested : {false, true}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, nested " << nested);
      EXPECT_EQ(visits(threads, 97, 4, nested), std::vector<int>(97, 1));
    }
  }
  // A failed piece: its exception reaches the caller, and the next call runs whole.
  EXPECT_THROW(for_each_piece(6, 50, 1,
                              [](unsigned, std::size_t begin, std::size_t) {
                                if (begin == 17) throw std::runtime_error("piece 17");
                              }),
               std::runtime_error);
  EXPECT_EQ(visits(6, 50, 1, false), std::vector<int>(50, 1));
}

}  // namespace
