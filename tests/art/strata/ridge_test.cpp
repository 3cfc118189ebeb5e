/*
 * Checks the two vertical gradients used as paints and the polyline that ridge_polyline draws from
 * a profile. The paints take pixel coordinates but are built from canvas units, so the tests
 * convert by the canvas size. The polyline tests share FRAME and cover the baseline, the spline's
 * fixed points and the clipping of extreme values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "art/strata/paints.h"
#include "art/strata/ridge.h"

namespace quorbel::art::strata {
namespace {

using render::Point;

TEST(StrataPaints, DiscShadesTopToBottom) {
    const render::Rgb top{1.0f, 0.5f, 0.0f};
    const render::Rgb bottom{0.0f, 0.5f, 1.0f};
    // Disc centre 0.5, radius 0.25 units on a 100-pixel canvas: 25..75 px.
    const DiscGradientPaint paint = disc_gradient_paint(100.0, 0.5, 0.25, top, bottom);
    struct Case {
        double y;
        render::Rgb rgb;
    };
    // The first and last rows lie outside the disc and must take the end colours instead of
    // extrapolating.
    const Case cases[] = {{10.0, top}, {25.0, top}, {50.0, {0.5f, 0.5f, 0.5f}}, {75.0, bottom}, {99.0, bottom}};
    for (const Case& c : cases) {
        const render::PaintSample s = paint(123.0, c.y);
        EXPECT_EQ(s.rgb, c.rgb) << c.y;
        EXPECT_EQ(s.alpha, 0.92f);
    }
}

TEST(StrataPaints, RidgeFadesSquaredFromCrestToBaseline) {
    const render::Rgb c{0.2f, 0.4f, 0.6f};
    const RidgeFadePaint paint = ridge_fade_paint(200.0, 0.1, 0.2, c, 0.4f);  // 20..60 px
    struct Case {
        double y;
        float alpha;
    };
    // At 40 px, halfway down, the alpha is scaled by (1 - 0.5) squared, or 0.25.
    const Case cases[] = {{0.0, 0.4f}, {20.0, 0.4f}, {40.0, 0.4f * 0.25f}, {60.0, 0.0f}, {90.0, 0.0f}};
    for (const Case& k : cases) {
        const render::PaintSample s = paint(7.0, k.y);
        EXPECT_EQ(s.rgb, c);
        EXPECT_FLOAT_EQ(s.alpha, k.alpha) << k.y;
    }
}

// Left edge, right edge, amplitude and row step, as the expectations below use them.
const RidgeFrame FRAME{0.2, 0.8, 0.5, 0.01};

TEST(StrataRidge, FlatProfileLiesOnTheBaseline) {
    std::vector<Point> line;
    ridge_polyline(ByteProfile{}, 0.7, FRAME, line);
    ASSERT_EQ(line.size(), RIDGE_POINTS);
    // The line overhangs each side by 4% of the width 0.6, so it runs from 0.176 to 0.824.
    EXPECT_DOUBLE_EQ(line.front().x, 0.2 - 0.04 * 0.6);
    EXPECT_DOUBLE_EQ(line.back().x, 0.8 + 0.04 * 0.6);
    for (const Point& p : line) EXPECT_EQ(p.y, 0.7);
    for (std::size_t i = 1; i < line.size(); ++i) EXPECT_GT(line[i].x, line[i - 1].x) << i;
}

TEST(StrataRidge, SplinePassesThroughTheProfilePoints) {
    ByteProfile s{};
    for (std::size_t j = 0; j < 256; ++j) s[j] = 0.01 * std::sin(static_cast<double>(j) * 0.1) + 0.01;
    std::vector<Point> line;
    ridge_polyline(s, 0.7, FRAME, line);
    // Samples at t = 0 are the profile points: line[1 + 3j]; the last
    // profile point is line[766].
    for (std::size_t j = 0; j < 256; ++j) {
        // One overhang point comes first, then three samples for each of the 255 intervals, so the
        // last profile point is at 1 + 3 x 255 = 766. The profile stays within 0 to 0.02, too low
        // to be clipped.
        const Point& p = line[j < 255 ? 1 + 3 * j : 766];
        EXPECT_DOUBLE_EQ(p.x, 0.2 + (static_cast<double>(j) + 0.5) * 0.6 / 256.0) << j;
        EXPECT_DOUBLE_EQ(p.y, 0.7 - 0.5 * s[j]) << j;
    }
}

TEST(StrataRidge, CrestsAreClippedAtFourteenSteps) {
    ByteProfile s{};
    s[100] = 10.0;                                     // 5 units tall
    s[101] = std::numeric_limits<double>::infinity();  // amp x inf
    s[102] = std::numeric_limits<double>::quiet_NaN();
    std::vector<Point> line;
    ridge_polyline(s, 0.7, FRAME, line);
    for (std::size_t j = 100; j <= 102; ++j) EXPECT_DOUBLE_EQ(line[1 + 3 * j].y, 0.7 - 0.14) << j;
    // The samples in between matter too: interpolating from an unclipped infinity could produce
    // NaN.
    for (const Point& p : line) {
        EXPECT_FALSE(std::isnan(p.y));
    }
}

}  // namespace
}  // namespace quorbel::art::strata
