#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "render/canvas.h"
#include "render/disc.h"
#include "render/fill.h"
#include "render/splat.h"
#include "render/stroke.h"

namespace quorbel::render {
namespace {

bool same_bits(const Rgb& a, const Rgb& b) {
    return std::bit_cast<std::uint32_t>(a.r) == std::bit_cast<std::uint32_t>(b.r) &&
           std::bit_cast<std::uint32_t>(a.g) == std::bit_cast<std::uint32_t>(b.g) &&
           std::bit_cast<std::uint32_t>(a.b) == std::bit_cast<std::uint32_t>(b.b);
}

TEST(Canvas, StartsFilledWithCleanScratchAndShorterSideScale) {
    const Canvas canvas(1200, 1500, Rgb{0.1f, 0.2f, 0.3f});
    EXPECT_EQ(canvas.pixels.size(), 1200u * 1500u);
    EXPECT_EQ(detail::CanvasScratch::coverage(canvas).size(), canvas.pixels.size());
    EXPECT_TRUE(detail::CanvasScratch::touched(canvas).empty());
    EXPECT_TRUE(detail::CanvasScratch::accum(canvas).empty());
    EXPECT_EQ(canvas.scale, 1200.0);  // unit 0.5 is pixel 600, the left edge of column 600
}

TEST(Canvas, EveryPixelAndScratchEntryIsWrittenWhateverTheShape) {
    // The rows are filled in blocks on the pool: single rows and columns,
    // odd sizes and a canvas split into many blocks must all come out whole,
    // with the background's exact bits (a negative zero included).
    const Rgb background{-0.0f, 0.2f, 1.5f};
    const std::uint64_t sizes[][2] = {{1, 1}, {1, 9}, {9, 1}, {3, 5}, {2047, 3}, {5, 4099}, {1201, 1501}};
    for (const auto& [w, h] : sizes) {
        const Canvas canvas(w, h, background);
        ASSERT_EQ(canvas.pixels.size(), w * h);
        const RasterBuffer<float>& coverage = detail::CanvasScratch::coverage(canvas);
        ASSERT_EQ(coverage.size(), w * h);
        EXPECT_TRUE(std::all_of(canvas.pixels.begin(), canvas.pixels.end(),
                                [&](const Rgb& p) { return same_bits(p, background); }))
            << w << "x" << h;
        EXPECT_TRUE(
            std::all_of(coverage.begin(), coverage.end(), [](float c) { return std::bit_cast<std::uint32_t>(c) == 0; }))
            << w << "x" << h;
    }
}

struct BlendCase {
    BlendMode mode;
    Rgb expected;
};

TEST(Canvas, BlendModesAtHalfOpacity) {
    // d = (0.5, 0.25, 1), s = (1, 0.5, 0), a = 0.5: every value is exact in f32.
    const BlendCase cases[] = {
        {BlendMode::Normal, {0.75f, 0.375f, 0.5f}},
        {BlendMode::Multiply, {0.5f, 0.1875f, 0.5f}},
        {BlendMode::Screen, {0.75f, 0.4375f, 1.0f}},
        {BlendMode::Add, {1.0f, 0.5f, 1.0f}},
    };
    for (const BlendCase& c : cases) {
        Canvas canvas(2, 1, Rgb{0.5f, 0.25f, 1.0f});
        blend_pixel(canvas, 1, Paint{{1.0f, 0.5f, 0.0f}, 0.5f, 0.0f, c.mode}, 1.0f);
        EXPECT_EQ(canvas.pixels[1], c.expected) << static_cast<int>(c.mode);
        EXPECT_EQ(canvas.pixels[0], (Rgb{0.5f, 0.25f, 1.0f}));
    }
}

TEST(Canvas, FullCoverageNormalReplacesByDifference) {
    Canvas canvas(1, 1, Rgb{0.3f, 0.7f, 0.9f});
    blend_pixel(canvas, 0, Paint{{0.1f, 0.2f, 0.6f}, 1.0f, 0.0f, BlendMode::Normal}, 1.0f);
    EXPECT_EQ(canvas.pixels[0], (Rgb{0.3f + (0.1f - 0.3f), 0.7f + (0.2f - 0.7f), 0.9f + (0.6f - 0.9f)}));
}

TEST(Canvas, NonPositiveEffectiveCoverageLeavesPixelBitForBit) {
    // Values outside 0..1 and a negative zero would be disturbed by any write.
    const Rgb start{-0.0f, 1.5f, std::numeric_limits<float>::quiet_NaN()};
    for (BlendMode mode : {BlendMode::Normal, BlendMode::Multiply, BlendMode::Screen, BlendMode::Add}) {
        Canvas canvas(4, 4, start);
        const Paint paint{{0.9f, 0.1f, 0.4f}, 1.0f, 0.0f, mode};
        blend_pixel(canvas, 0, paint, 0.0f);
        blend_pixel(canvas, 1, Paint{paint.rgb, 0.0f, 0.0f, mode}, 1.0f);
        blend_pixel(canvas, 2, Paint{paint.rgb, 1.0f, 1e30f, mode}, 1.0f);  // grain thins below 0
        // Not a number is not positive either.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        blend_pixel(canvas, 3, paint, nan);
        blend_pixel(canvas, 4, Paint{paint.rgb, nan, 0.0f, mode}, 1.0f);
        blend_pixel(canvas, 5, Paint{paint.rgb, 1.0f, 0.5f, mode}, nan);
        for (const Rgb& p : canvas.pixels) EXPECT_TRUE(same_bits(p, start));
    }
}

TEST(Canvas, PrimitivesLeaveTheCanvasAloneWhereCoverageOrAlphaIsNotANumber) {
    // Each primitive once through its one-pixel blend and, where it has
    // them, through its paths that blend many pixels at once: a pixel blended
    // with not a number would become not a number, and black in the end.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const double dnan = std::numeric_limits<double>::quiet_NaN();
    const Rgb start{0.25f, 0.5f, 0.75f};
    const Paint ink{{0.9f, 0.1f, 0.4f}, 1.0f, 0.0f, BlendMode::Normal};
    const Paint clear{ink.rgb, nan, 0.0f, BlendMode::Normal};
    const std::vector<std::vector<Point>> square{{{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}}};
    const std::vector<Point> line{{0.1, 0.5}, {0.9, 0.5}};
    const auto nan_alpha = [&](double, double) { return PaintSample{ink.rgb, nan}; };
    const std::pair<const char*, std::function<void(Canvas&)>> cases[] = {
        {"splat at x NaN", [&](Canvas& c) { splat_point(c, dnan, 10.5, ink); }},
        {"splat at y NaN", [&](Canvas& c) { splat_point(c, 10.5, dnan, ink); }},
        {"splat of NaN opacity", [&](Canvas& c) { splat_point(c, 10.3, 10.7, clear); }},
        {"fill of NaN alpha", [&](Canvas& c) { fill_rings(c, square, BlendMode::Normal, nan_alpha, 0.0f); }},
        {"solid fill of NaN alpha",
         [&](Canvas& c) { fill_rings(c, square, BlendMode::Normal, solid_paint(ink.rgb, nan), 0.0f); }},
        {"wide stroke of NaN opacity", [&](Canvas& c) { stroke_polyline(c, line, constant_half_width(6.0), clear); }},
        {"thin stroke of NaN opacity", [&](Canvas& c) { stroke_polyline(c, line, constant_half_width(0.3), clear); }},
        {"disc of NaN opacity", [&](Canvas& c) { fill_disc(c, 0.5, 0.5, 0.3, clear); }},
    };
    for (const auto& [what, draw] : cases) {
        Canvas canvas(32, 32, start);
        draw(canvas);
        EXPECT_TRUE(std::all_of(canvas.pixels.begin(), canvas.pixels.end(), [&](const Rgb& p) {
            return same_bits(p, start);
        })) << what;
    }
}

TEST(Canvas, AddCapsAtOneAndIgnoresBlackSource) {
    Canvas canvas(3, 1, Rgb{0.8f, 0.2f, 0.0f});
    canvas.pixels[2] = Rgb{std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.5f};
    blend_pixel(canvas, 0, Paint{{0.5f, 0.5f, 2.0f}, 1.0f, 0.0f, BlendMode::Add}, 1.0f);
    blend_pixel(canvas, 1, Paint{{0.0f, 0.0f, 0.0f}, 1.0f, 0.0f, BlendMode::Add}, 1.0f);
    blend_pixel(canvas, 2, Paint{{0.0f, 0.0f, 0.0f}, 1.0f, 0.0f, BlendMode::Add}, 1.0f);
    EXPECT_EQ(canvas.pixels[0], (Rgb{1.0f, 0.7f, 1.0f}));
    EXPECT_EQ(canvas.pixels[1], (Rgb{0.8f, 0.2f, 0.0f}));
    EXPECT_EQ(canvas.pixels[2], (Rgb{1.0f, 0.5f, 0.5f}));  // a sum that is not a number caps
}

// Paints white over black with grain, so each pixel holds its thinned coverage.
std::vector<float> grained(std::uint64_t width, std::uint64_t height, std::uint64_t seed) {
    Canvas canvas(width, height, Rgb{});
    canvas.seed = seed;
    const Paint paint{{1.0f, 1.0f, 1.0f}, 1.0f, 0.5f, BlendMode::Normal};
    for (std::uint64_t i = 0; i < canvas.pixels.size(); ++i) blend_pixel(canvas, i, paint, 1.0f);
    std::vector<float> out;
    for (const Rgb& p : canvas.pixels) out.push_back(p.r);
    return out;
}

TEST(Canvas, GrainOnlyThinsAndDependsOnPositionAndSeed) {
    const std::vector<float> a = grained(16, 8, 77);
    const std::vector<float> taller = grained(16, 12, 77);
    const std::vector<float> reseeded = grained(16, 8, 78);
    std::size_t distinct = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_GE(a[i], 0.5f);  // thinned by at most the grain
        EXPECT_LE(a[i], 1.0f);
        EXPECT_EQ(a[i], taller[i]);
        if (a[i] != reseeded[i]) ++distinct;
    }
    EXPECT_GT(distinct, a.size() / 2);
}

}  // namespace
}  // namespace quorbel::render
