// SPDX-License-Identifier: MIT
// A byte set matches a block of bytes exactly as its table says, on every kind of lanes.
#include "tests/engine/ByteSetCheck.h"

#include <gtest/gtest.h>

namespace {

using namespace bf::scan::check;

TEST(ByteSetTest, BlocksMatchAsTheTableSays)
{
#if defined(BF_HAVE_X86_LANES)
    const std::vector<std::string> none(MismatchesOfEverySet<bf::lanes::Sse2Lanes>().size());
    EXPECT_EQ(MismatchesOfEverySet<bf::lanes::Sse2Lanes>(), none);
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2 on this processor";
    EXPECT_EQ(Avx2MismatchesOfEverySet(), none);
#else
    GTEST_SKIP() << "no lanes of blocks on this processor";
#endif
}

TEST(ByteSetTest, TwoByteRunsEndWhereTheCharactersSay)
{
#if defined(BF_HAVE_X86_LANES)
    EXPECT_EQ(TwoByteRunMismatch<bf::lanes::Sse2Lanes>(), "");
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2 on this processor";
    EXPECT_EQ(Avx2TwoByteRunMismatch(), "");
#else
    GTEST_SKIP() << "no lanes of blocks on this processor";
#endif
}

} // namespace
