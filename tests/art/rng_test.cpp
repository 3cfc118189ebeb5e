/*
 * Pins the first draw of a seeded generator and checks that streams derived from it repeat without
 * disturbing it.
 */
#include <gtest/gtest.h>

#include "art/rng.h"

namespace quorbel::art {
namespace {

TEST(ArtRng, MasterStreamOfFluxVariationZeroDigestZero) {
    const std::uint64_t h = mix_seed(mix_seed(1, 0), 0);
    ArtRng rng = seed_art_rng(h);
    EXPECT_NEAR(rng.next_f64(), 0.2364874267, 5e-11);
}

TEST(ArtRng, DerivedStreamsAreRepeatableAndLeaveTheMaster) {
    const ArtRng master = seed_art_rng(12345);
    const ArtRng before = master;
    ArtRng a = derive_stream(master, 241);
    ArtRng b = derive_stream(master, 241);
    ArtRng c = derive_stream(master, 12378);
    EXPECT_EQ(master.s, before.s);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(a.next_u64(), b.next_u64());
    // Nothing has been drawn from c yet, so this compares first draw with first draw.
    EXPECT_NE(derive_stream(master, 241).next_u64(), c.next_u64());
}

}  // namespace
}  // namespace quorbel::art
