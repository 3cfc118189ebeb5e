#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "render/arc_band.h"
#include "render/canvas.h"
#include "render/disc.h"
#include "render/fill.h"
#include "render/splat.h"
#include "render/stroke.h"

namespace quorbel::render {
namespace {

const Paint white{{1.0f, 1.0f, 1.0f}, 1.0f, 0.0f, BlendMode::Normal};

Paint white_at(float opacity) { return Paint{{1.0f, 1.0f, 1.0f}, opacity, 0.0f, BlendMode::Normal}; }

// Points given in pixels, converted to the units the stroke takes.
std::vector<Point> px_points(const Canvas& canvas, std::initializer_list<Point> pts) {
    std::vector<Point> out;
    for (const Point& p : pts) out.push_back({p.x / canvas.scale, p.y / canvas.scale});
    return out;
}

float at(const Canvas& c, std::uint64_t x, std::uint64_t y) { return c.pixels[y * c.width + x].r; }

double total(const Canvas& c) {
    double sum = 0.0;
    for (const Rgb& p : c.pixels) sum += p.r;
    return sum;
}

void expect_clean_scratch(const Canvas& c) {
    EXPECT_TRUE(c.touched.empty());
    EXPECT_EQ(std::count(c.coverage.begin(), c.coverage.end(), 0.0f),
              static_cast<std::ptrdiff_t>(c.coverage.size()));
}

TEST(Stroke, SinglePointIsARoundDotOfAtLeastHalfAPixel) {
    for (double hw : {3.0, 0.5}) {
        Canvas dot(24, 24, Rgb{});
        stroke_polyline(dot, px_points(dot, {{10.5, 10.5}}), constant_half_width(hw), white);
        Canvas disc(24, 24, Rgb{});
        raster_annulus(disc, 10.5, 10.5, 0.0, hw, white);
        EXPECT_EQ(dot.pixels, disc.pixels) << hw;
        EXPECT_EQ(at(dot, 10, 10), 1.0f);
        expect_clean_scratch(dot);
    }
    Canvas empty(8, 8, Rgb{});
    stroke_polyline(empty, std::vector<Point>{}, constant_half_width(2.0), white);
    EXPECT_EQ(total(empty), 0.0);
}

TEST(Stroke, ThinStrokeIsOnePixelWideWithOpacityOfItsWidth) {
    Canvas canvas(20, 20, Rgb{});
    stroke_polyline(canvas, px_points(canvas, {{4.5, 10.5}, {15.5, 10.5}}), constant_half_width(0.25), white);
    for (std::uint64_t y = 0; y < 20; ++y) {
        for (std::uint64_t x = 0; x < 20; ++x) {
            const bool on_line = y == 10 && x >= 4 && x <= 15;
            EXPECT_EQ(at(canvas, x, y), on_line ? 0.5f : 0.0f) << x << "," << y;
        }
    }
    Canvas faint(20, 20, Rgb{});
    stroke_polyline(faint, px_points(faint, {{4.5, 10.5}, {15.5, 10.5}}), constant_half_width(0.0005), white);
    EXPECT_EQ(total(faint), 0.0);
}

TEST(Stroke, OverlappingSegmentsBlendEachPixelOnceWithItsBestCoverage) {
    // A V, and a zigzag that runs back and forth over its own path.
    const std::vector<std::initializer_list<Point>> shapes = {
        {{3.2, 4.1}, {14.7, 25.3}, {27.9, 3.6}},
        {{4.0, 15.0}, {26.0, 17.0}, {6.0, 15.2}, {25.0, 16.8}},
    };
    for (const auto& shape : shapes) {
        Canvas whole(32, 32, Rgb{});
        const std::vector<Point> pts = px_points(whole, shape);
        stroke_polyline(whole, pts, constant_half_width(2.2), white_at(0.6f));
        expect_clean_scratch(whole);
        // Reference: each segment gathered alone on full white, pixelwise max.
        std::vector<float> best(whole.pixels.size(), 0.0f);
        for (std::size_t j = 0; j + 1 < pts.size(); ++j) {
            Canvas seg(32, 32, Rgb{});
            stroke_polyline(seg, std::span(pts).subspan(j, 2), constant_half_width(2.2), white);
            for (std::size_t i = 0; i < best.size(); ++i) best[i] = std::max(best[i], seg.pixels[i].r);
        }
        for (std::size_t i = 0; i < best.size(); ++i) {
            ASSERT_EQ(whole.pixels[i].r, best[i] * 0.6f) << i;  // never darker at a joint
        }
    }
}

TEST(Stroke, VariableWidthTakesEachPointsHalfWidth) {
    Canvas canvas(40, 20, Rgb{});
    const auto widening = [](std::uint64_t j) { return j == 0 ? 1.0 : 5.0; };
    stroke_polyline(canvas, px_points(canvas, {{5.5, 10.5}, {33.5, 10.5}}), widening, white);
    EXPECT_EQ(at(canvas, 5, 12), 0.0f);   // 2 px from the thin end (radius 1)
    EXPECT_EQ(at(canvas, 33, 14), 1.0f);  // 4 px from the wide end (radius 5)
}

TEST(Stroke, LongDiagonalCoversItsCapsuleArea) {
    Canvas canvas(300, 240, Rgb{});
    const double r = 3.5;
    const Point a{12.3, 20.7};
    const Point b{281.6, 213.2};
    stroke_polyline(canvas, px_points(canvas, {a, b}), constant_half_width(r), white);
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const double area = 2.0 * (r + 0.0) * length + std::numbers::pi * r * r;
    EXPECT_NEAR(total(canvas), area, area * 0.002);
}

TEST(Disc, SubPixelDiscSplatsItsArea) {
    Canvas canvas(20, 20, Rgb{});
    fill_disc(canvas, 10.5 / 20.0, 10.5 / 20.0, 0.3 / 20.0, white);
    EXPECT_FLOAT_EQ(at(canvas, 10, 10), static_cast<float>(std::numbers::pi * 0.09));
    EXPECT_FLOAT_EQ(static_cast<float>(total(canvas)), at(canvas, 10, 10));
}

TEST(Disc, RingsCoverTheirAnnulusArea) {
    struct Case {
        double r_inner, r_outer;
    };
    for (const Case c : {Case{0.0, 40.0}, Case{25.0, 41.5}, Case{60.0, 61.0}}) {
        Canvas canvas(160, 150, Rgb{});
        raster_annulus(canvas, 79.3, 74.8, c.r_inner, c.r_outer, white);
        const double area = std::numbers::pi * (c.r_outer * c.r_outer - c.r_inner * c.r_inner);
        EXPECT_NEAR(total(canvas), area, area * 0.002) << c.r_inner << " " << c.r_outer;
    }
}

TEST(Disc, ThinRingIsOnePixelWideOnItsMeanRadius) {
    Canvas thin(40, 40, Rgb{});
    fill_ring(thin, 20.2 / 40.0, 19.7 / 40.0, 10.0 / 40.0, 10.4 / 40.0, white);
    Canvas reference(40, 40, Rgb{});
    raster_annulus(reference, 20.2, 19.7, 9.7, 10.7, white_at(0.4f));
    for (std::size_t i = 0; i < thin.pixels.size(); ++i) {
        ASSERT_NEAR(thin.pixels[i].r, reference.pixels[i].r, 1e-6f) << i;
    }
}

TEST(Splat, SplitsCoverageBilinearly) {
    Canvas centred(20, 20, Rgb{});
    splat_point(centred, 10.5, 10.5, white);
    EXPECT_EQ(at(centred, 10, 10), 1.0f);
    EXPECT_EQ(total(centred), 1.0);

    Canvas between(20, 20, Rgb{});
    splat_point(between, 11.0, 10.5, white);
    EXPECT_EQ(at(between, 10, 10), 0.5f);
    EXPECT_EQ(at(between, 11, 10), 0.5f);
    EXPECT_EQ(total(between), 1.0);

    Canvas corner(4, 4, Rgb{});
    splat_point(corner, 0.25, 0.25, white);   // three of its pixels lie off the canvas
    splat_point(corner, 1e300, -1e300, white);
    EXPECT_EQ(at(corner, 0, 0), 0.5625f);
    EXPECT_EQ(total(corner), 0.5625);
}

TEST(ArcBand, PointCountAndSectorArea) {
    EXPECT_EQ(arc_band(0.5, 0.5, 0.1, 0.2, 0.0, 1.0, 0).size(), 4u);
    const std::vector<Point> band = arc_band(0.5, 0.5, 0.1, 0.4, 0.3, 1.3, 64);
    ASSERT_EQ(band.size(), 130u);
    EXPECT_DOUBLE_EQ(band.front().x, 0.5 + 0.4 * std::cos(0.3));
    EXPECT_DOUBLE_EQ(band[64].y, 0.5 + 0.4 * std::sin(1.3));
    EXPECT_DOUBLE_EQ(band.back().x, 0.5 + 0.1 * std::cos(0.3));

    Canvas canvas(200, 200, Rgb{});
    const std::vector<Point> pie = arc_band(0.5, 0.5, 0.0, 0.45, 0.0, std::numbers::pi / 2.0, 256);
    fill_rings(canvas, std::vector<std::vector<Point>>{pie}, BlendMode::Normal,
               solid_paint(Rgb{1.0f, 1.0f, 1.0f}, 1.0f), 0.0f);
    const double area = std::numbers::pi * 90.0 * 90.0 / 4.0;
    EXPECT_NEAR(total(canvas), area, area * 0.001);
    EXPECT_EQ(at(canvas, 120, 120), 1.0f);  // increasing angles turn clockwise: down-right
    EXPECT_EQ(at(canvas, 80, 120), 0.0f);
}

}  // namespace
}  // namespace quorbel::render
