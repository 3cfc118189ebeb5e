// Golden digests of rendered scenes: the stored floating-point pixels after
// fills, strokes, text and the post passes, the dithered 8-bit bytes and the
// PNG file. A compiler, libm, zlib or code change that moves one bit shows
// here; a commit that changes one of these values says why.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "golden_digest.h"
#include "render/canvas.h"
#include "render/disc.h"
#include "render/dither.h"
#include "render/fill.h"
#include "render/png.h"
#include "render/post.h"
#include "render/splat.h"
#include "render/stroke.h"
#include "render/text.h"

namespace quorbel::render {
namespace {

// Hashes the raw float bytes in row order, so even a result that compares equal, such as -0.0 in
// place of 0.0, changes the digest. Width and height are not hashed, only the pixel sequence.
std::string digest(const Canvas& canvas) {
    // Padding inside Rgb would feed unspecified bytes into the hash and make the digest unstable.
    static_assert(sizeof(Rgb) == 3 * sizeof(float));
    return testing::sha256_hex(
        std::span(reinterpret_cast<const std::uint8_t*>(canvas.pixels.data()), canvas.pixels.size() * sizeof(Rgb)));
}

// Puts 2 * points vertices at equal angles, even ones at the outer radius and odd ones at the
// inner. Five points give 10 vertices 36 degrees apart. With equal radii the result is a regular
// polygon: points = 3 gives a hexagon.
std::vector<Point> star(double cx, double cy, double outer, double inner, int points, bool clockwise) {
    std::vector<Point> ring;
    for (int k = 0; k < 2 * points; ++k) {
        const double a = (clockwise ? 1.0 : -1.0) * std::numbers::pi * k / points;
        const double r = k % 2 ? inner : outer;
        ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return ring;
}

// Polygons in every blend mode, with grain and a paint that varies per
// pixel, two overlapping rings filled by winding, discs and rings.
Canvas fill_scene() {
    // The shorter side, 64 pixels, is one unit, so x runs to 1.5 and y to 1. Each shape blends
    // over those before it, so reordering the calls changes the digest.
    Canvas canvas(96, 64, Rgb{0.08f, 0.09f, 0.12f});
    const std::vector<std::vector<Point>> stars = {star(0.45, 0.33, 0.3, 0.12, 5, true)};
    fill_rings(canvas, std::span(stars), BlendMode::Normal, solid_paint(Rgb{0.9f, 0.5f, 0.2f}, 0.85f), 0.0f);
    // The two rings turn in opposite directions, so their windings cancel to zero where they
    // overlap and that part stays unpainted.
    const std::vector<std::vector<Point>> pair = {star(0.9, 0.3, 0.25, 0.25, 3, true),
                                                  star(1.0, 0.35, 0.2, 0.2, 4, false)};
    fill_rings(canvas, std::span(pair), BlendMode::Multiply, solid_paint(Rgb{0.4f, 0.8f, 0.9f}, 1.0f), 0.35f);
    // A paint receives pixel centres in pixels, not in canvas units, hence the division by the
    // canvas's 96 and 64.
    const auto gradient = [](double x, double y) {
        return PaintSample{Rgb{static_cast<float>(x / 96.0), static_cast<float>(y / 64.0), 0.5f}, 0.7f};
    };
    const std::vector<std::vector<Point>> band = {{{0.05, 0.5}, {1.45, 0.45}, {1.4, 0.62}, {0.1, 0.6}}};
    fill_rings(canvas, std::span(band), BlendMode::Screen, gradient, 0.0f);
    fill_disc(canvas, 1.2, 0.15, 0.08, Paint{Rgb{1.0f, 1.0f, 0.9f}, 0.9f, 0.0f, BlendMode::Add});
    fill_ring(canvas, 0.3, 0.5, 0.05, 0.09, Paint{Rgb{0.2f, 0.9f, 0.4f}, 0.8f, 0.2f, BlendMode::Normal});
    fill_disc(canvas, 0.7, 0.55, 0.004, Paint{Rgb{1.0f, 1.0f, 1.0f}, 1.0f});
    return canvas;
}

// A wave of widening width, a hairline, a single point and splats.
Canvas stroke_scene() {
    Canvas canvas(80, 60, Rgb{0.95f, 0.94f, 0.9f});
    std::vector<Point> wave;
    // 41 points with x from 0.05 to 1.25 and y within 0.25 to 0.75, inside the canvas's 1.33 by 1
    // units.
    for (int i = 0; i <= 40; ++i) wave.push_back({0.05 + i * 0.03, 0.5 + 0.25 * std::sin(i * 0.35)});
    stroke_polyline(
        canvas, std::span<const Point>(wave), [](std::uint64_t j) { return 0.6 + 0.08 * static_cast<double>(j); },
        Paint{Rgb{0.1f, 0.2f, 0.5f}, 0.8f, 0.0f, BlendMode::Multiply});
    const std::vector<Point> hairline = {{0.1, 0.1}, {1.2, 0.9}, {1.25, 0.2}};
    stroke_polyline(canvas, std::span<const Point>(hairline), constant_half_width(0.3),
                    Paint{Rgb{0.8f, 0.1f, 0.1f}, 1.0f, 0.25f, BlendMode::Normal});
    const std::vector<Point> dot = {{0.7, 0.2}};
    stroke_polyline(canvas, std::span<const Point>(dot), constant_half_width(3.0),
                    Paint{Rgb{0.2f, 0.6f, 0.2f}, 0.6f, 0.0f, BlendMode::Screen});
    // These positions are in pixels: x ends at 8.3 + 5.1 * 11 = 64.4 and y at 36.4. The uneven
    // steps move each splat to another offset within its pixel.
    for (int i = 0; i < 12; ++i)
        splat_point(canvas, 8.3 + 5.1 * i, 50.7 - 1.3 * i, Paint{Rgb{0.3f, 0.3f, 0.9f}, 0.5f, 0.0f, BlendMode::Add});
    return canvas;
}

Canvas text_scene(const Fonts& fonts) {
    Canvas canvas(120, 72, Rgb{0.1f, 0.1f, 0.1f});
    const Paint ink{Rgb{0.95f, 0.9f, 0.8f}, 1.0f, 0.0f, BlendMode::Normal};
    draw_text(canvas, fonts.sans, "Quorbel Wave", 0.05, 0.3, 0.22, 0.02, TextAlign::Left, ink);
    draw_text(canvas, fonts.mono, "sha 3f9a", 1.6, 0.6, 0.16, 0.0, TextAlign::Right,
              Paint{Rgb{0.5f, 0.8f, 1.0f}, 0.8f, 0.3f, BlendMode::Screen});
    draw_text_on_circle(canvas, fonts.mono, "orbit", 0.8, 0.5, 0.35, 0.6, 0.1, 0.05, ink);
    return canvas;
}

// The fill scene is carried through every pass in place, so each digest also depends on all
// earlier steps and the first label to fail names the step that moved. The stroke and text scenes
// stand apart from that chain.
TEST(GoldenDigests, RenderedScenesPngAndPasses) {
    const Fonts fonts = load_fonts();
    Canvas painted = fill_scene();
    EXPECT_EQ(digest(painted), "f5e59efa773f1edf071bbd2b84d318714678442fa58d29d68b6b95f4511e8e71") << "fill";
    EXPECT_EQ(digest(stroke_scene()), "58e93f3008da28f1d026bc3e74ef54df632937d7b41273ecd16fccbfb4460056") << "stroke";
    EXPECT_EQ(digest(text_scene(fonts)), "5e147bd7fd09aae4ebd4174e7b5d5a254da96f7d911c25282ef6001cf928aa5d") << "text";

    bloom(painted, 0.08, 0.6f, 0.45f);
    EXPECT_EQ(digest(painted), "aa6f5df9437248eb2fe5f1d9016ab741655138efc07d0ad360cdc72a5f77b45d") << "bloom";
    paper_grain(painted, 0.08f, 7);
    EXPECT_EQ(digest(painted), "834c960fe8c6543671c1c501fe0cba0a64aac83a839c7aba4fd9b60c666d2873") << "paper grain";
    // The rectangle 0, 0 to 1.5, 1.0 is the extent of the 96 x 64 canvas in its own units.
    vignette(painted, 0.0, 0.0, 1.5, 1.0, 0.35f);
    EXPECT_EQ(digest(painted), "2fe092010978e67ca86539eab05f5c43def8b8816058330b2acf2da100802362") << "vignette";

    // The program's own dither amplitude.
    const Rgb8Bytes rgb8 = to_rgb8(painted, 0.018f, 11);
    // Hashing the bytes before encoding separates causes: if this holds and only the PNG digest
    // fails, the change lies in the encoding, not in the pixels.
    EXPECT_EQ(testing::sha256_hex(std::span(rgb8.data(), rgb8.size())),
              "b2e3ae0ea3d0a514cc939f5b7f21998934f031d7212e4ece45e67fd97806fbf6")
        << "8-bit";
    const std::vector<PngText> texts = {{"Title", "golden scene"}, {"Comment", "ü and ∞"}};
    // The size must repeat that of fill_scene(), since encode_png refuses a buffer that is not
    // width * height * 3 bytes, here 18432.
    const auto png = encode_png(std::span(rgb8.data(), rgb8.size()), 96, 64, texts);
    ASSERT_TRUE(png) << png.error();
    EXPECT_EQ(testing::sha256_hex(*png), "a11eab0f45a34ff672abcb2f63896f69640bb8681b5a0e26f8529b7418246fdd")
        << "PNG file";
}

}  // namespace
}  // namespace quorbel::render
