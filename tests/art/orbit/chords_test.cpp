#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "art/orbit/chords.h"
#include "orbit_fixture.h"

namespace quorbel::art::orbit {
namespace {

TEST(OrbitChords, KeepsTheLongestFourteenHundredAndSkipsCloseEnds) {
    analysis::Genome g = test::genome_with_regions({1000000});
    for (std::uint32_t j = 0; j < 1500; ++j) g.repeats.push_back({j * 100, 500000 + j * 100, 5000 - j});
    // Entry 3: both middles within 0.012 rad of each other (about 1900
    // bytes on this circle); entry 4 just beyond.
    g.repeats[3] = {10000, 11000, 4997};
    g.repeats[4] = {10000, 12000, 4996};
    const Palette palette = build_palette(g, PaletteChoice::Paper, 0);
    const OrbitLayout layout = orbit_layout(g, palette, ContentRect{0, 0, 1, 1});
    const auto chords = plan_chords(g, palette, layout);
    ASSERT_EQ(chords.size(), 1400u);
    EXPECT_FALSE(chords[3]);
    ASSERT_TRUE(chords[4]);
    EXPECT_GE(chords[4]->a1 - chords[4]->a0, 0.012);
    // The longest run is t = 1; the others fall on a log scale.
    EXPECT_DOUBLE_EQ(chords[0]->t, 1.0);
    EXPECT_DOUBLE_EQ(chords[1399]->t, std::log(3601.0) / std::log(5000.0));
    // Ends half a circle apart dip the deepest.
    EXPECT_NEAR(chords[0]->pull, (chords[0]->a1 - chords[0]->a0) / std::numbers::pi * 0.72 + 0.18, 1e-12);
}

TEST(OrbitChords, TheShorterWayRoundAndTheColourOfTheSourceRegion) {
    analysis::Genome g = test::genome_with_regions({1000, 1000});
    g.regions[1].kind = analysis::RegionKind::Data;
    // From the end of the second region round past the top into the first:
    // the ends lie close across the top, not a turn apart.
    g.repeats.push_back({1990, 2, 4});
    g.repeats.push_back({1500, 100, 1});
    const Palette palette = build_palette(g, PaletteChoice::Paper, 0);
    const OrbitLayout layout = orbit_layout(g, palette, ContentRect{0, 0, 1, 1});
    const auto chords = plan_chords(g, palette, layout);
    ASSERT_EQ(chords.size(), 2u);
    ASSERT_TRUE(chords[0]);
    const double d = 2 * std::numbers::pi - (chords[0]->a0 - chords[0]->a1);
    EXPECT_NEAR(chords[0]->pull, d / std::numbers::pi * 0.72 + 0.18, 1e-12);
    EXPECT_EQ(chords[0]->colour, region_color(palette, analysis::RegionKind::Data, 1));
    ASSERT_TRUE(chords[1]);
    EXPECT_DOUBLE_EQ(chords[1]->t, 0.0);

    // The scale's top is never below 2, so a lone run of one byte is t = 0.
    g.repeats.resize(1);
    g.repeats[0] = {1500, 100, 1};
    const auto lone = plan_chords(g, palette, layout);
    ASSERT_TRUE(lone[0]);
    EXPECT_EQ(lone[0]->t, 0.0);
}

}  // namespace
}  // namespace quorbel::art::orbit
