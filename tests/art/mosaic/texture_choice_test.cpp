/*
 * Pins the order and the exact thresholds of the rules by which choose_texture picks a tile's
 * texture, and how far it advances the random stream. The table covers the rules that need no
 * random value; the second test covers code tiles, which draw one. Both compare the stream's state
 * with an untouched or hand-advanced copy, because an extra draw would shift the values that later
 * users of the stream get.
 */
#include <gtest/gtest.h>

#include "art/mosaic/texture_choice.h"

namespace quorbel::art::mosaic {
namespace {

using analysis::RegionKind;

// A stream whose next value lies below (or at and above) 0.16.
ArtRng stream_with_first(bool below) {
    for (std::uint64_t seed = 0;; ++seed) {
        ArtRng probe = seed_art_rng(seed);
        // The probe has already used up its first value, so a fresh stream from the same seed is
        // returned with that value still to come.
        if ((probe.next_f64() < 0.16) == below) return seed_art_rng(seed);
    }
}

TEST(MosaicTextureChoice, FirstRuleThatHoldsAtItsThresholds) {
    struct Case {
        double printable;
        double entropy;
        RegionKind kind;
        Texture texture;
    };
    // Printable share and randomness must exceed 0.55 and 0.9, while a dot grid starts at 0.48
    // itself. Both code rows are settled before the kind matters, so no row here reaches the draw.
    const Case cases[] = {
        {0.5500001, 0.95, RegionKind::Code, Texture::TextLines},  // text before randomness and kind
        {0.55, 0.95, RegionKind::Code, Texture::Speckles},        // exactly 0.55 is not text
        {0.0, 0.9000001, RegionKind::Resources, Texture::Speckles},
        {0.0, 0.9, RegionKind::Resources, Texture::CornerArcs},  // exactly 0.9 is not random
        {0.0, 0.9, RegionKind::Overlay, Texture::CornerArcs},
        {0.0, 0.1, RegionKind::Compressed, Texture::CornerArcs},
        {0.0, 0.48, RegionKind::Data, Texture::DotGrid},
        {0.0, 0.4799999, RegionKind::Data, Texture::SolidOverlay},
        {0.0, 0.7, RegionKind::Header, Texture::DotGrid},
        {0.0, 0.2, RegionKind::Padding, Texture::SolidOverlay},
    };
    for (const Case& c : cases) {
        TileStats s;
        s.printable_share = c.printable;
        s.entropy = c.entropy;
        ArtRng stream = seed_art_rng(5);
        // Copied before the call so that the state can be compared afterwards.
        const ArtRng before = stream;
        EXPECT_EQ(choose_texture(s, c.kind, stream), c.texture) << c.printable << " " << c.entropy;
        EXPECT_EQ(stream.s, before.s) << "only code tiles draw";
    }
}

TEST(MosaicTextureChoice, CodeDrawsOneValueAndStaysSolidBelow016) {
    TileStats s;
    // Too low for speckles and high enough for a dot grid in a data region, so it is the code kind
    // that decides here.
    s.entropy = 0.6;
    for (const bool below : {true, false}) {
        ArtRng stream = stream_with_first(below);
        ArtRng expected = stream;
        // Advances the copy by one step. Equal states below then prove a single draw, whichever
        // texture came out.
        expected.next_u64();
        EXPECT_EQ(choose_texture(s, RegionKind::Code, stream), below ? Texture::SolidOverlay : Texture::Hatching);
        EXPECT_EQ(stream.s, expected.s);
    }
}

}  // namespace
}  // namespace quorbel::art::mosaic
