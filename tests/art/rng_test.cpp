/*
 * Pins the random streams and canvas sizes that pictures are built on, so that a change in seeding
 * or rounding shows up here.
 */
#include <gtest/gtest.h>

#include "art/rng.h"
#include "art/settings.h"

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
    // A fresh stream is derived because a has already advanced; both sides are then first draws.
    EXPECT_NE(derive_stream(master, 241).next_u64(), c.next_u64());
}

TEST(CanvasSize, AspectsAndLongSides) {
    struct Case { Aspect aspect; std::uint64_t side; CanvasSize size; };
    // Short sides are rounded down: 1500 x 9/16 = 843.75 gives 843, and 4096 x 4/5 = 3276.8 gives
    // 3276. An aspect outside the enum is treated as landscape.
    const Case cases[] = {
        {Aspect::Square, 1500, {1500, 1500}},   {Aspect::Portrait, 1500, {1200, 1500}},
        {Aspect::Landscape, 1500, {1500, 843}}, {Aspect::Portrait, 4096, {3276, 4096}},
        {Aspect::Landscape, 4096, {4096, 2304}}, {static_cast<Aspect>(7), 1500, {1500, 843}},
    };
    for (const Case& c : cases) EXPECT_EQ(canvas_size(c.aspect, c.side), c.size);
    EXPECT_EQ(aspect_identifier(static_cast<Aspect>(9)), "landscape");
}

}  // namespace
}  // namespace quorbel::art
