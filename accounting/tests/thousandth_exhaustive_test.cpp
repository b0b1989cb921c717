// Every one of the 2^32 floats through the fused division by 1000 (a few
// seconds): built with -DGHG_EXHAUSTIVE_TESTS=ON, labelled "exhaustive".

#include <gtest/gtest.h>

#include "accounting/accounting.hpp"
#include "thousandth_check.hpp"

namespace {

TEST(ThousandthFused, EveryFloatGivesTheTrueQuotient) {
  if (thousandth_check::fused_copies().empty()) GTEST_SKIP() << "no AVX2 and FMA here";
  for (const modelio::vector_level which : thousandth_check::fused_copies())
    EXPECT_EQ(thousandth_check::mismatches(0, std::uint64_t{1} << 32, 1, which), "") << static_cast<int>(which);
}

}  // namespace
