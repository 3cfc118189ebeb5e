/*
 * Checks the helpers that shape and colour a flux stroke against values worked out by hand. Width
 * limits are probed just on either side of a step, so a moved cutoff shows up. The colour test
 * rebuilds the expected result from the region colour, an accent pull and a jitter, replaying the
 * same random draw from a copy of the generator. The tests share no state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "art/color_shift.h"
#include "art/flux/flux_drawing.h"
#include "art/flux/strands.h"
#include "art/flux/stroke_color.h"

namespace quorbel::art::flux {
namespace {

TEST(OffsetPolyline, MovesAlongTheNormalOfTheNeighbourChord) {
    // The spacing is uneven on purpose: each point must move by the full 0.01 however far away its
    // neighbours are.
    const std::vector<render::Point> line = {{0.1, 0.5}, {0.2, 0.5}, {0.35, 0.5}, {0.4, 0.5}};
    const std::vector<render::Point> moved = offset_polyline(line, 0.01);
    ASSERT_EQ(moved.size(), line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        EXPECT_DOUBLE_EQ(moved[i].x, line[i].x);
        EXPECT_DOUBLE_EQ(moved[i].y, 0.51);  // downward on the canvas
    }
    // A right angle: the corner moves along the chord of its neighbours.
    const std::vector<render::Point> corner = offset_polyline({{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}}, 0.1);
    EXPECT_DOUBLE_EQ(corner[0].y, 0.1);
    // The neighbours (0,0) and (1,1) give a chord along (1,1), whose normal is (-1,1)/sqrt(2), so
    // the corner moves left and down by 0.1/sqrt(2) each way.
    EXPECT_DOUBLE_EQ(corner[1].x, 1.0 - 0.1 / std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(corner[1].y, 0.1 / std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(corner[2].x, 0.9);
    // Coincident points have no normal and stay.
    const std::vector<render::Point> still = offset_polyline({{0.3, 0.3}, {0.3, 0.3}}, 0.5);
    EXPECT_EQ(still[0], (render::Point{0.3, 0.3}));
    EXPECT_TRUE(offset_polyline({}, 0.1).empty());
}

TEST(Ribbons, CountOffsetsAndShades) {
    const std::vector<render::Point> four(4), three(3);
    // Both a minimum width and a minimum number of points apply: 0.0075 gives no ribbons, and
    // three points give none even at width 0.03.
    EXPECT_EQ(ribbon_count({four, 0.0075, {}}), 0u);
    EXPECT_EQ(ribbon_count({four, 0.0076, {}}), 2u);
    EXPECT_EQ(ribbon_count({four, 0.016, {}}), 2u);
    EXPECT_EQ(ribbon_count({four, 0.0161, {}}), 3u);
    EXPECT_EQ(ribbon_count({three, 0.03, {}}), 0u);
    // The offsets are lane centres across 0.62 of the width. With two lanes, the first centre is
    // (0.25 - 0.5) x 0.62 = -0.155.
    EXPECT_NEAR(ribbon_offset(0, 2, 1.0), -0.155, 1e-15);
    EXPECT_NEAR(ribbon_offset(1, 2, 1.0), 0.155, 1e-15);
    EXPECT_NEAR(ribbon_offset(0, 3, 1.0), -0.62 / 3.0, 1e-15);
    EXPECT_EQ(ribbon_offset(1, 3, 1.0), 0.0);
    EXPECT_NEAR(ribbon_offset(2, 3, 1.0), 0.62 / 3.0, 1e-15);
    const Rgb c{0.4f, 0.5f, 0.3f};
    EXPECT_EQ(ribbon_color(c, 0), shift_color(c, 1.05, -0.07));
    EXPECT_EQ(ribbon_color(c, 1), shift_color(c, 1.05, 0.06));
    EXPECT_EQ(ribbon_color(c, 2), ribbon_color(c, 0));
    EXPECT_DOUBLE_EQ(outline_extra(0.001), 0.0014);
    EXPECT_DOUBLE_EQ(outline_extra(0.01), 0.0032);
    EXPECT_DOUBLE_EQ(outline_extra(0.02), 0.0044);
}

TEST(FluxOutlines, DarkAlwaysLightByIdentityAndText) {
    analysis::Genome g;
    Palette dark;
    dark.dark = true;
    const Palette light;
    // unit(z) = (z >> 11) x 2^-53: 0.25 and 0.5 of the range.
    const std::uint64_t quarter = std::uint64_t{1} << 62;
    // 2^63 >> 11 is 2^52, and times 2^-53 that is 0.5. On a light palette this seed gives no
    // outlines, while 0.25 does.
    const std::uint64_t half = std::uint64_t{1} << 63;
    g.identity_seed = half;
    EXPECT_TRUE(flux_outlines(g, dark));
    EXPECT_FALSE(flux_outlines(g, light));
    g.identity_seed = quarter;
    EXPECT_TRUE(flux_outlines(g, light));
    // The seed stays at the quarter value that has just given outlines, so the text share alone
    // turns the light answer.
    g.printable_share = 0.5;
    EXPECT_FALSE(flux_outlines(g, light));
    EXPECT_TRUE(flux_outlines(g, dark));
}

TEST(FluxStrokeColor, PullsTowardAccentsByCellUnlessTheRegionIsAlready) {
    Palette p;
    // Red rises and blue falls with the index, so no two accents match and a pull toward the wrong
    // one changes the result.
    for (int i = 0; i < 6; ++i)
        p.accents[static_cast<std::size_t>(i)] = {0.1f * static_cast<float>(i), 0.5f,
                                                  0.9f - 0.1f * static_cast<float>(i)};
    p.ink = {0.2f, 0.2f, 0.25f};
    p.muted = {0.7f, 0.7f, 0.6f};
    std::vector<analysis::Region> regions(3);
    regions[0].kind = analysis::RegionKind::Code;
    regions[1].kind = analysis::RegionKind::Text;
    regions[2].kind = analysis::RegionKind::Compressed;
    const auto pulled = [](Rgb c, Rgb t, float a) {
        return Rgb{c.r + (t.r - c.r) * a, c.g + (t.g - c.g) * a, c.b + (t.b - c.b) * a};
    };
    struct Case {
        std::uint64_t region;
        double printable, entropy;
        int target;  // -1 none, else the accent
    };
    const Case cases[] = {
        {0, 0.7, 0.95, 5},                      // text-like cell wins over entropy
        {0, 0.5, 0.95, 3},  {1, 0.7, 0.95, 3},  // a text region is not pulled to accent 5
        {2, 0.5, 0.99, -1},                     // nor compressed data to accent 3
        {2, 0.9, 0.2, 5},   {0, 0.62, 0.93, -1},
        {7, 0.1, 0.1, -1},  // past the list: the last region's kind, the index's step
    };
    for (const Case& c : cases) {
        // The fixed 0.6 reappears in the jitter below as (0.6 - 0.35) x 0.18 = 0.045.
        const HilbertCell cell{c.entropy, 0.0, c.printable, 0.6, c.region};
        ArtRng stream = seed_art_rng(11);
        // The copy must be taken before the call, because the call advances the stream.
        ArtRng copy = stream;
        const Rgb got = flux_stroke_color(regions, p, c.region, cell, stream);
        const analysis::RegionKind kind = regions[std::min<std::uint64_t>(c.region, 2)].kind;
        // The colour takes the raw index, 7 included; only the lookup of the kind is held to the
        // last region.
        Rgb base = region_color(p, kind, c.region);
        if (c.target >= 0)
            base = pulled(base, p.accents[static_cast<std::size_t>(c.target)], c.target == 5 ? 0.7f : 0.6f);
        const double j = (copy.next_f64() * 0.07 - 0.035) + (0.6 - 0.35) * 0.18;
        EXPECT_EQ(got, shift_color(base, 1.0, j)) << c.region << " " << c.printable << " " << c.entropy;
        EXPECT_EQ(stream.s, copy.s);  // exactly one draw
    }
}

}  // namespace
}  // namespace quorbel::art::flux
