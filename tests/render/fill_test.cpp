#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "common/hash.h"
#include "render/canvas.h"
#include "render/fill.h"

namespace quorbel::render {
namespace {

// Rings given in pixels on a canvas whose scale is its shorter side.
std::vector<Point> px_ring(const Canvas& canvas, std::initializer_list<Point> pts) {
    std::vector<Point> ring;
    for (const Point& p : pts) ring.push_back({p.x / canvas.scale, p.y / canvas.scale});
    return ring;
}

std::vector<Point> px_rect(const Canvas& canvas, double x0, double y0, double x1, double y1) {
    return px_ring(canvas, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// White over black at full alpha: each pixel's red channel is its coverage.
void fill_white(Canvas& canvas, const std::vector<std::vector<Point>>& rings, float alpha = 1.0f) {
    fill_rings(canvas, rings, BlendMode::Normal, solid_paint(Rgb{1.0f, 1.0f, 1.0f}, alpha), 0.0f);
}

float cov(const Canvas& c, std::uint64_t x, std::uint64_t y) { return c.pixels[y * c.width + x].r; }

TEST(Fill, PixelAlignedRectangleCoversExactlyItsPixels) {
    Canvas canvas(20, 16, Rgb{});
    fill_white(canvas, {px_rect(canvas, 3, 2, 9, 7)});
    for (std::uint64_t y = 0; y < 16; ++y) {
        for (std::uint64_t x = 0; x < 20; ++x) {
            const bool inside = x >= 3 && x < 9 && y >= 2 && y < 7;
            EXPECT_EQ(cov(canvas, x, y), inside ? 1.0f : 0.0f) << x << "," << y;
        }
    }
}

TEST(Fill, FractionalLeftSideGivesItsAreaFraction) {
    Canvas canvas(20, 20, Rgb{});
    fill_white(canvas, {px_rect(canvas, 10.25, 2, 14, 6)});
    for (std::uint64_t y = 2; y < 6; ++y) {
        EXPECT_EQ(cov(canvas, 9, y), 0.0f);
        EXPECT_EQ(cov(canvas, 10, y), 0.75f);
        for (std::uint64_t x = 11; x < 14; ++x) EXPECT_EQ(cov(canvas, x, y), 1.0f);
        EXPECT_EQ(cov(canvas, 14, y), 0.0f);
    }
}

TEST(Fill, ShapeOverTheTopLeftCornerKeepsItsVisiblePart) {
    Canvas canvas(8, 8, Rgb{});
    fill_white(canvas, {px_rect(canvas, -5, -3, 4.5, 2.5)});
    for (std::uint64_t y = 0; y < 8; ++y) {
        for (std::uint64_t x = 0; x < 8; ++x) {
            const float fx = x < 4 ? 1.0f : (x == 4 ? 0.5f : 0.0f);
            const float fy = y < 2 ? 1.0f : (y == 2 ? 0.5f : 0.0f);
            EXPECT_EQ(cov(canvas, x, y), fx * fy) << x << "," << y;
        }
    }
}

TEST(Fill, ClockwiseAndCounterClockwiseGiveIdenticalPixels) {
    Canvas cw(32, 24, Rgb{0.2f, 0.4f, 0.6f});
    Canvas ccw(32, 24, Rgb{0.2f, 0.4f, 0.6f});
    std::vector<Point> ring = px_ring(cw, {{3.3, 2.1}, {27.9, 5.7}, {20.2, 21.4}, {11.6, 14.05}, {1.2, 19.9}});
    const SolidPaint paint = solid_paint(Rgb{0.9f, 0.3f, 0.1f}, 0.8f);
    fill_rings(cw, std::vector<std::vector<Point>>{ring}, BlendMode::Screen, paint, 0.3f);
    std::reverse(ring.begin(), ring.end());
    fill_rings(ccw, std::vector<std::vector<Point>>{ring}, BlendMode::Screen, paint, 0.3f);
    EXPECT_EQ(cw.pixels, ccw.pixels);
}

TEST(Fill, WindingDecidesHolesAndUnions) {
    Canvas hole(12, 12, Rgb{});
    std::vector<Point> inner = px_rect(hole, 4, 4, 8, 8);
    std::vector<Point> inner_reversed(inner.rbegin(), inner.rend());
    fill_white(hole, {px_rect(hole, 2, 2, 10, 10), inner_reversed}, 0.5f);
    Canvas both(12, 12, Rgb{});
    fill_white(both, {px_rect(both, 2, 2, 10, 10), inner}, 0.5f);
    for (std::uint64_t y = 2; y < 10; ++y) {
        for (std::uint64_t x = 2; x < 10; ++x) {
            const bool in_inner = x >= 4 && x < 8 && y >= 4 && y < 8;
            EXPECT_EQ(cov(hole, x, y), in_inner ? 0.0f : 0.5f);
            EXPECT_EQ(cov(both, x, y), 0.5f);  // one blend, not two
        }
    }
}

TEST(Fill, DegenerateInputsDrawNothingAndNeverAskThePaint) {
    int calls = 0;
    const auto counting = [&calls](double, double) {
        ++calls;
        return PaintSample{{1.0f, 1.0f, 1.0f}, 1.0f};
    };
    Canvas canvas(16, 16, Rgb{0.5f, 0.5f, 0.5f});
    const std::vector<Rgb> before = canvas.pixels;
    const std::vector<std::vector<Point>> cases[] = {
        {},
        {px_ring(canvas, {{1, 1}, {9, 9}})},  // two points
        {px_rect(canvas, 20, 3, 30, 8)},      // right of the canvas
        {px_rect(canvas, 5, 2, 5.0004, 4)},   // sliver: coverage 0.0004
        {px_ring(canvas, {{1, 3}, {9, 3}, {12, 3}}), px_ring(canvas, {{1, 5}, {9, 5}, {4, 5}})},
    };
    for (const auto& rings : cases) {
        fill_rings(canvas, rings, BlendMode::Normal, counting, 0.0f);
    }
    const std::vector<Edge> horizontal{{{0.1, 0.2}, {0.5, 0.2}}, {{0.5, 0.4}, {0.1, 0.4}}};
    fill_edges(canvas, horizontal, BlendMode::Normal, counting, 0.0f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(canvas.pixels, before);
}

TEST(Fill, PaintIsSampledAtPixelCentres) {
    Canvas canvas(8, 6, Rgb{});
    const auto by_position = [](double x, double y) {
        return PaintSample{{static_cast<float>(x), static_cast<float>(y), 0.0f}, 1.0f};
    };
    fill_rings(canvas, std::vector<std::vector<Point>>{px_rect(canvas, 0, 0, 8, 6)}, BlendMode::Normal, by_position,
               0.0f);
    for (std::uint64_t y = 0; y < 6; ++y) {
        for (std::uint64_t x = 0; x < 8; ++x) {
            EXPECT_EQ(canvas.pixels[y * 8 + x],
                      (Rgb{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 0.0f}));
        }
    }
}

// Twice the signed area of a ring in pixels.
double shoelace(const std::vector<Point>& ring, double scale) {
    double twice = 0.0;
    for (std::size_t j = 0; j < ring.size(); ++j) {
        const Point& a = ring[j];
        const Point& b = ring[(j + 1) % ring.size()];
        twice += (a.x * b.y - b.x * a.y) * scale * scale;
    }
    return twice;
}

TEST(Fill, TotalCoverageEqualsPolygonArea) {
    Canvas canvas(96, 80, Rgb{});
    // A concave, many-sided ring with sides at every kind of slope.
    std::vector<Point> ring;
    for (int k = 0; k < 37; ++k) {
        const double t = 2.0 * 3.14159265358979 * k / 37.0;
        const double r = (k % 2 == 0 ? 33.0 : 17.5) + 3.0 * std::sin(5.0 * t);
        ring.push_back({(47.3 + r * std::cos(t)) / canvas.scale, (39.6 + r * std::sin(t)) / canvas.scale});
    }
    fill_white(canvas, {ring});
    double total = 0.0;
    for (const Rgb& p : canvas.pixels) total += p.r;
    const double area = std::abs(shoelace(ring, canvas.scale)) / 2.0;
    // Slivers of at most 0.0005 along the outline are dropped by design.
    EXPECT_NEAR(total, area, 0.02);
}

TEST(Fill, EdgeFlatInSinglePrecisionDoesNotEraseItsRow) {
    // The top edge's ends differ in y by 2e-8 px: more than the horizontal
    // cut-off in f64, nothing once rounded to f32. Row 2 must still get the
    // half coverage of a top side at y = 2.5.
    Canvas canvas(8, 8, Rgb{});
    fill_white(canvas, {px_ring(canvas, {{2, 2.5}, {6, 2.5 + 2e-8}, {6, 6}, {2, 6}})});
    for (std::uint64_t x = 2; x < 6; ++x) {
        EXPECT_NEAR(cov(canvas, x, 2), 0.5f, 1e-6) << x;
        EXPECT_EQ(cov(canvas, x, 3), 1.0f) << x;
    }
}

// Equal bits, where a not-a-number equals any other: the compiler may order
// the operands of a commutative operation either way, which only changes
// which not-a-number comes out, and nothing downstream tells them apart.
bool same_bits(float a, float b) {
    return std::isnan(a) ? std::isnan(b) : std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

TEST(Fill, SolidPaintBlendsInLanesWithTheBitsOfThePixelByPixelForm) {
    // A solid paint blends the inside of a shape and its outline four pixels
    // at a time, slivers and non-positive alphas masked out; a paint of the
    // same colour that is not a SolidPaint takes every pixel alone. Both must leave the same bits, in every mode, over
    // a background with values outside 0..1 and not-a-number, and with odd alphas.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const BlendMode modes[] = {BlendMode::Normal, BlendMode::Multiply, BlendMode::Screen, BlendMode::Add};
    const Rgb colours[] = {{0.8f, 0.5f, 0.3f}, {1.7f, -0.2f, nan}, {0.0f, 0.0f, 0.0f}};
    const float alphas[] = {0.7f, 1.0f, -0.5f, nan, 3.0f};
    const auto background = [&](Canvas& c) {
        for (std::size_t i = 0; i < c.pixels.size(); ++i) {
            const float v = static_cast<float>(i % 97) / 50.0f - 0.4f;  // -0.4 .. 1.52
            c.pixels[i] = Rgb{v, i % 31 == 0 ? nan : 1.0f - v, i % 37 == 0 ? inf : v * 0.5f};
        }
    };
    for (BlendMode mode : modes) {
        for (const Rgb& colour : colours) {
            for (float alpha : alphas) {
                Canvas runs(90, 70, Rgb{});
                Canvas single(90, 70, Rgb{});
                background(runs);
                background(single);
                // A hexagon over the canvas's left edge and a hole inside it.
                const std::vector<std::vector<Point>> rings = {
                    px_ring(runs, {{-9.3, 35.2}, {20.1, 3.7}, {71.6, 6.4}, {86.2, 40.9}, {60.3, 66.8}, {8.8, 61.1}}),
                    px_ring(runs, {{30.5, 30.2}, {30.5, 44.7}, {52.25, 44.7}, {52.25, 30.2}}),
                };
                const SolidPaint solid = solid_paint(colour, alpha);
                const auto same = [&](double, double) { return PaintSample{colour, alpha}; };
                fill_rings(runs, rings, mode, solid, 0.0f);
                fill_rings(single, rings, mode, same, 0.0f);
                for (std::size_t i = 0; i < runs.pixels.size(); ++i) {
                    const Rgb& a = runs.pixels[i];
                    const Rgb& b = single.pixels[i];
                    ASSERT_TRUE(same_bits(a.r, b.r) && same_bits(a.g, b.g) && same_bits(a.b, b.b))
                        << "pixel " << i << " mode " << static_cast<int>(mode) << " alpha " << alpha;
                }
            }
        }
    }
}

TEST(Fill, BandsFilledSeparatelyGiveTheBitsOfTheWholeCanvas) {
    // Shapes of many edges (some past the canvas's sides, some steep and
    // some nearly flat), in every mode, with a solid and a per-pixel paint
    // and with grain, filled once on the whole canvas and once band by band
    // (each band replaying every fill in order with its own cells). Bands of
    // one row, a few rows and more rows than the canvas must all reproduce
    // every bit.
    std::uint64_t state = 11;
    const auto next = [&state](double lo, double hi) {
        state = splitmix64(state);
        return lo + (hi - lo) * static_cast<double>(state >> 11) * 0x1.0p-53;
    };
    struct Shape {
        std::vector<Edge> edges;
        BlendMode mode;
        Rgb rgb;
        float grain;
        bool solid;
    };
    const BlendMode modes[] = {BlendMode::Normal, BlendMode::Multiply, BlendMode::Screen, BlendMode::Add};
    std::vector<Shape> shapes;
    for (int k = 0; k < 30; ++k) {
        std::vector<std::vector<Point>> ring(1);
        const double cx = next(-10.0, 100.0), cy = next(-10.0, 80.0), r = next(1.0, 40.0);
        const int n = 3 + k % 13;
        for (int j = 0; j < n; ++j) {
            const double a = 6.283185307179586 * j / n + next(-0.2, 0.2);
            const double rr = r * next(0.3, 1.0);
            ring[0].push_back({(cx + rr * std::cos(a)) / 70.0, (cy + 0.4 * rr * std::sin(a)) / 70.0});
        }
        shapes.push_back({ring_edges(ring), modes[k % 4],
                          Rgb{static_cast<float>(next(0, 1)), static_cast<float>(next(0, 1)), 0.4f},
                          k % 3 == 0 ? 0.25f : 0.0f, k % 2 == 0});
    }
    const auto fill = [](auto&& draw, const Shape& sh) {
        if (sh.solid) {
            draw(solid_paint(sh.rgb, 0.8f));
        } else {
            draw([rgb = sh.rgb](double x, double y) {
                return PaintSample{rgb, static_cast<float>(0.3 + 0.5 * std::sin(0.1 * x + 0.07 * y))};
            });
        }
    };
    Canvas whole(90, 70, Rgb{0.2f, 0.4f, 0.6f});
    whole.seed = 99;
    for (const Shape& sh : shapes) {
        fill([&](const auto& paint) { fill_edges(whole, sh.edges, sh.mode, paint, sh.grain); }, sh);
    }
    for (std::int64_t rows : {1, 3, 16, 100}) {
        Canvas banded(90, 70, Rgb{0.2f, 0.4f, 0.6f});
        banded.seed = 99;
        std::vector<float> accum;
        for (std::int64_t first = 0; first < 70; first += rows) {
            for (const Shape& sh : shapes) {
                fill(
                    [&](const auto& paint) {
                        detail::fill_edges_band(banded, accum, {first, first + rows - 1}, sh.edges, sh.mode, paint,
                                                sh.grain);
                    },
                    sh);
            }
        }
        ASSERT_EQ(banded.pixels, whole.pixels) << rows << "-row bands";
    }
}

}  // namespace
}  // namespace quorbel::render
