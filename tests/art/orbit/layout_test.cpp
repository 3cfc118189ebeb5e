/*
 * Checks the geometry the Orbit style is built on: how region sizes become arcs round the circle,
 * how file offsets become angles, and where the circle sits in the content rectangle. Two further
 * tests cover the curve sampler and the fading paint. Arc expectations are worked out again from
 * the rule: take out half a degree of gap per region, share the rest by size to the power 0.85,
 * lift small shares to 1.1 degrees, then scale back to fit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "art/orbit/bezier.h"
#include "art/orbit/layout.h"
#include "art/orbit/radial_fade_paint.h"
#include "orbit_fixture.h"

namespace quorbel::art::orbit {
namespace {

using std::numbers::pi;

OrbitLayout layout_of(const analysis::Genome& g) {
    // A default palette will do, since the arc tests look at angles and not at the blend modes the
    // palette decides.
    Palette palette;
    return orbit_layout(g, palette, ContentRect{0, 0, 1, 1});
}

TEST(OrbitArcs, OneRegionRunsRoundTheCircleWithHalfAGapAtTheTop) {
    const analysis::Genome g = test::genome_with_regions({1000});
    const OrbitLayout layout = layout_of(g);
    ASSERT_EQ(layout.arcs.size(), 1u);
    // Angles start at the top, -pi / 2. The single half-degree gap is split across it, a quarter
    // of a degree on either side.
    EXPECT_NEAR(layout.arcs[0].start, -pi / 2 + pi / 720, 1e-12);
    EXPECT_NEAR(layout.arcs[0].end, 3 * pi / 2 - pi / 720, 1e-12);
    // Offsets map linearly; past the end they stay at the end of the arc.
    const Arc arc = layout.arcs[0];
    EXPECT_DOUBLE_EQ(offset_angle(g, layout, 0), arc.start);
    EXPECT_DOUBLE_EQ(offset_angle(g, layout, 250), arc.start + (arc.end - arc.start) * 0.25);
    EXPECT_DOUBLE_EQ(offset_angle(g, layout, 5000), arc.end);
}

TEST(OrbitArcs, EmptyRegionsGetTheFloorBeforeRenormalising) {
    const analysis::Genome g = test::genome_with_regions({0, 100000, 0});
    const OrbitLayout layout = layout_of(g);
    const double gap = pi / 360;
    const double room = 2 * pi - 3 * gap;
    const double floor = 1.1 * pi / 180;
    const double sum = room + 2 * floor;
    // In degrees: the room is 358.5 and the sum with two floors is 360.7, so an empty region gets
    // 1.1 * 358.5 / 360.7 = 1.093 and the full one 356.313, which add up to 358.5 again.
    EXPECT_NEAR(layout.arcs[0].end - layout.arcs[0].start, floor * room / sum, 1e-12);
    EXPECT_NEAR(layout.arcs[1].end - layout.arcs[1].start, room * room / sum, 1e-12);
    EXPECT_NEAR(layout.arcs[2].end - layout.arcs[2].start, floor * room / sum, 1e-12);
    // An empty region counts as one byte: its offset sits at its start.
    EXPECT_DOUBLE_EQ(offset_angle(g, layout, 0), layout.arcs[1].start);

    // A file whose regions are all empty weighs nothing: equal floors.
    const OrbitLayout empty = layout_of(test::genome_with_regions({0, 0}));
    // Two gaps leave 359 degrees, and equal floors split them into 179.5 each.
    EXPECT_NEAR(empty.arcs[0].end - empty.arcs[0].start, pi - gap, 1e-12);
    EXPECT_NEAR(empty.arcs[1].end - empty.arcs[1].start, pi - gap, 1e-12);
}

TEST(OrbitArcs, FiftySixRegionsKeepHalfADegreeGapsAndTheFloor) {
    std::vector<std::uint64_t> sizes(56, 10);
    sizes[0] = 100000000;  // one giant, so the others sit on the floor
    const OrbitLayout layout = layout_of(test::genome_with_regions(sizes));
    ASSERT_EQ(layout.arcs.size(), 56u);
    const double gap = pi / 360;
    EXPECT_NEAR(layout.arcs[0].start, gap / 2 - pi / 2, 1e-12);
    for (std::size_t i = 1; i < 56; ++i) {
        EXPECT_NEAR(layout.arcs[i].start - layout.arcs[i - 1].end, gap, 1e-12);
        EXPECT_GT(layout.arcs[i].end, layout.arcs[i].start);
    }
    // The tolerance is wider here because rounding adds up over the 56 arcs laid end to end.
    EXPECT_NEAR(layout.arcs[55].end, 3 * pi / 2 - gap / 2, 1e-9);
    // The small ones share one span: the 1.1 degree floor, renormalised.
    const double small = layout.arcs[1].end - layout.arcs[1].start;
    EXPECT_NEAR(layout.arcs[55].end - layout.arcs[55].start, small, 1e-12);
    const double room = 2 * pi - 56 * gap;
    const double floor = 1.1 * pi / 180;
    // The giant's share before the floors are applied: about 331.98 of the 332 degrees that 56
    // gaps leave.
    const double big = room * std::pow(1e8, 0.85) / (std::pow(1e8, 0.85) + 55 * std::pow(10.0, 0.85));
    // The ten-byte regions would get under a thousandth of a degree. Lifted to 1.1 and scaled by
    // 332 / 392.48 they end at about 0.93 degrees, below the nominal floor.
    EXPECT_NEAR(small, floor * room / (big + 55 * floor), 1e-12);
}

TEST(OrbitLayout, RadiusLeavesRoomForPlanetsAndBlendsFollowThePalette) {
    analysis::Genome g = test::genome_with_regions({10});
    Palette dark;
    dark.dark = true;
    const ContentRect rect{0.068, 0.068, 0.932, 1.095};
    const OrbitLayout plain = orbit_layout(g, dark, rect);
    EXPECT_DOUBLE_EQ(plain.centre.x, 0.5);
    EXPECT_DOUBLE_EQ(plain.centre.y, (0.068 + 1.095) / 2);
    EXPECT_DOUBLE_EQ(plain.radius, (0.932 - 0.068) * 0.455);
    EXPECT_EQ(plain.line_blend, render::BlendMode::Screen);
    EXPECT_EQ(plain.fill_blend, render::BlendMode::Screen);
    // One library is enough to shrink the circle, from 0.455 to 0.42 of the rectangle's width.
    g.libraries.push_back({"libc.so.6", 3});
    const OrbitLayout with_planets = orbit_layout(g, Palette{}, rect);
    EXPECT_DOUBLE_EQ(with_planets.radius, (0.932 - 0.068) * 0.42);
    EXPECT_EQ(with_planets.line_blend, render::BlendMode::Multiply);
    EXPECT_EQ(with_planets.fill_blend, render::BlendMode::Normal);
}

TEST(OrbitBezier, EndsExactlyAndSamplesEvenly) {
    const render::Point p0{0, 0}, p1{0, 1}, p2{1, 1}, p3{1, 0};
    const auto points = bezier_points(p0, p1, p2, p3, 48);
    ASSERT_EQ(points.size(), 49u);
    EXPECT_EQ(points.front(), p0);
    EXPECT_EQ(points.back(), p3);
    // Halfway the four points weigh 1/8, 3/8, 3/8 and 1/8, so x = 3/8 + 1/8 = 0.5 and y = 3/8 +
    // 3/8 = 0.75.
    EXPECT_DOUBLE_EQ(points[24].x, 0.5);
    EXPECT_DOUBLE_EQ(points[24].y, 0.75);
}

TEST(OrbitRadialFade, FadesToFortyFivePercentAtTheTip) {
    // With 100 pixels a unit the centre is at pixel (100, 100) and the fade runs from 20 to 40
    // pixels out. The probes at 10, 30 and 60 pixels fall before, halfway along and beyond it.
    const auto paint = radial_fade_paint({1, 0, 0}, 100, 1, 1, 0.2, 0.4, 0.9f);
    EXPECT_FLOAT_EQ(paint(100 + 10, 100).alpha, 0.9f);  // inside r0
    EXPECT_FLOAT_EQ(paint(100 + 30, 100).alpha, (1 - 0.55f * 0.5f) * 0.9f);
    EXPECT_FLOAT_EQ(paint(100, 100 + 60).alpha, 0.45f * 0.9f);  // past r1
}

}  // namespace
}  // namespace quorbel::art::orbit
