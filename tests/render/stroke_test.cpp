/*
 * Checks strokes, discs, rings, splats and arc bands by drawing white on black, where a pixel's
 * red value is its coverage times the opacity. Results are held against a second way of drawing
 * the same shape, against coverage measured at every pixel, or against the area known from
 * geometry. Strokes take points in canvas units but half-widths in pixels, so most tests state
 * points in pixels and divide by the canvas scale. A stroke gathers its best coverage per pixel in
 * a scratch buffer and then blends once, and the scratch must be all zero again before the next
 * stroke.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "common/hash.h"
#include "render/arc_band.h"
#include "render/canvas.h"
#include "render/disc.h"
#include "render/fill.h"
#include "render/splat.h"
#include "render/stroke.h"

namespace quorbel::render {
namespace {

const Paint white{{1.0f, 1.0f, 1.0f}, 1.0f, 0.0f, BlendMode::Normal};

// The fields are colour, opacity, grain and blend mode; grain stays 0 here so that results can be
// computed exactly.
Paint white_at(float opacity) { return Paint{{1.0f, 1.0f, 1.0f}, opacity, 0.0f, BlendMode::Normal}; }

// Points given in pixels, converted to the units the stroke takes.
std::vector<Point> px_points(const Canvas& canvas, const std::vector<Point>& pts) {
    std::vector<Point> out;
    for (const Point& p : pts) out.push_back({p.x / canvas.scale, p.y / canvas.scale});
    return out;
}

// Pixels are stored row by row. Nothing checks the bounds, so x and y must lie on the canvas.
float at(const Canvas& c, std::uint64_t x, std::uint64_t y) { return c.pixels[y * c.width + x].r; }

// For opaque white on black this is the covered area in pixels. The sum is kept in double so that
// thousands of small float shares do not lose precision.
double total(const Canvas& c) {
    double sum = 0.0;
    for (const Rgb& p : c.pixels) sum += p.r;
    return sum;
}

// Between strokes the list of touched entries must be empty and every coverage entry zero. A
// left-over value would compete as the best coverage of a later stroke.
void expect_clean_scratch(const Canvas& c) {
    EXPECT_TRUE(detail::CanvasScratch::touched(c).empty());
    const RasterBuffer<float>& coverage = detail::CanvasScratch::coverage(c);
    EXPECT_EQ(std::count(coverage.begin(), coverage.end(), 0.0f), static_cast<std::ptrdiff_t>(coverage.size()));
}

TEST(Stroke, SinglePointIsARoundDotOfAtLeastHalfAPixel) {
    // At radius 0.5 the coverage is 0.5 + 0.5 - distance: 1 at the pixel's own centre and 0 at its
    // neighbours, one pixel away. That is the narrowest dot that still fills a pixel.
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
    // No points means nothing to draw, and must not be read as a dot at a first point.
    stroke_polyline(empty, std::vector<Point>{}, constant_half_width(2.0), white);
    EXPECT_EQ(total(empty), 0.0);
}

TEST(Stroke, ThinStrokeIsOnePixelWideWithOpacityOfItsWidth) {
    Canvas canvas(20, 20, Rgb{});
    // A half-width below 0.5 is drawn at 0.5 and the missing width goes into the opacity, 2 * 0.25
    // = 0.5. The line runs through pixel centres, so row 10 is fully covered and rows 9 and 11,
    // one pixel away, get nothing.
    stroke_polyline(canvas, px_points(canvas, {{4.5, 10.5}, {15.5, 10.5}}), constant_half_width(0.25), white);
    for (std::uint64_t y = 0; y < 20; ++y) {
        for (std::uint64_t x = 0; x < 20; ++x) {
            const bool on_line = y == 10 && x >= 4 && x <= 15;
            EXPECT_EQ(at(canvas, x, y), on_line ? 0.5f : 0.0f) << x << "," << y;
        }
    }
    Canvas faint(20, 20, Rgb{});
    // This width would leave an opacity of 0.001, and the stroke is expected to vanish altogether.
    stroke_polyline(faint, px_points(faint, {{4.5, 10.5}, {15.5, 10.5}}), constant_half_width(0.0005), white);
    EXPECT_EQ(total(faint), 0.0);
}

TEST(Stroke, OverlappingSegmentsBlendEachPixelOnceWithItsBestCoverage) {
    // A V, and a zigzag that runs back and forth over its own path.
    const std::vector<std::vector<Point>> shapes = {
        {{3.2, 4.1}, {14.7, 25.3}, {27.9, 3.6}},
        {{4.0, 15.0}, {26.0, 17.0}, {6.0, 15.2}, {25.0, 16.8}},
    };
    for (const auto& shape : shapes) {
        Canvas whole(32, 32, Rgb{});
        const std::vector<Point> pts = px_points(whole, shape);
        // Blending each segment by itself would show where two overlap: 0.6 twice over black gives
        // 0.84, while one blend with the best coverage gives 0.6.
        stroke_polyline(whole, pts, constant_half_width(2.2), white_at(0.6f));
        expect_clean_scratch(whole);
        // Reference: each segment gathered alone on full white, pixelwise max.
        std::vector<float> best(whole.pixels.size(), 0.0f);
        for (std::size_t j = 0; j + 1 < pts.size(); ++j) {
            Canvas seg(32, 32, Rgb{});
            // The span views two neighbouring points without copying them, so each segment brings
            // its own round ends, as it does within the whole stroke.
            stroke_polyline(seg, std::span(pts).subspan(j, 2), constant_half_width(2.2), white);
            for (std::size_t i = 0; i < best.size(); ++i) best[i] = std::max(best[i], seg.pixels[i].r);
        }
        for (std::size_t i = 0; i < best.size(); ++i) {
            ASSERT_EQ(whole.pixels[i].r, best[i] * 0.6f) << i;  // never darker at a joint
        }
    }
}

// The coverage of a polyline measured at every pixel of the canvas, with no
// bounds to skip work: the oracle for the rasteriser's per-row spans.
std::vector<float> measured_everywhere(const Canvas& canvas, const std::vector<Point>& px,
                                       const std::vector<double>& half_widths) {
    std::vector<float> best(canvas.pixels.size(), 0.0f);
    const auto segment = [&](Point a, Point b, double r0, double r1) {
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double l2 = dx * dx + dy * dy;
        // Ends closer than a millionth of a pixel count as one point: inv is 0, which keeps t at 0
        // and avoids a division by zero.
        const double inv = l2 > 1e-12 ? 1.0 / l2 : 0.0;
        for (std::uint64_t y = 0; y < canvas.height; ++y) {
            for (std::uint64_t x = 0; x < canvas.width; ++x) {
                const double cx = static_cast<double>(x) + 0.5;
                const double cy = static_cast<double>(y) + 0.5;
                // t is the place on the segment nearest to the pixel centre, 0 at a and 1 at b;
                // the clamp produces the round ends.
                const double t = std::clamp(((cx - a.x) * dx + (cy - a.y) * dy) * inv, 0.0, 1.0);
                const double qx = a.x + t * dx - cx;
                const double qy = a.y + t * dy - cy;
                const double dist = std::sqrt(qx * qx + qy * qy);
                // The radius runs linearly from r0 to r1, and the edge fades over one pixel
                // centred on it. With radius 3, a distance of 3.2 gives 3 + 0.5 - 3.2 = 0.3.
                const float cov = static_cast<float>(std::clamp(r0 + t * (r1 - r0) + 0.5 - dist, 0.0, 1.0));
                float& e = best[y * canvas.width + x];
                e = std::max(e, cov);
            }
        }
    };
    // The half-pixel minimum applies to each point. Callers account for the lost width through the
    // opacity.
    const auto r = [&](std::size_t j) { return std::max(half_widths[j], 0.5); };
    // A single point becomes a segment of no length, which measures as a disc. With no points
    // neither this line nor the loop runs and the result is all zero.
    if (px.size() == 1) segment(px[0], px[0], r(0), r(0));
    for (std::size_t j = 0; j + 1 < px.size(); ++j) segment(px[j], px[j + 1], r(j), r(j + 1));
    return best;
}

// Each case aims at a different bound of the row spans: slope, level and upright lines, changing
// radius, clipping at the edges and a segment of almost no length. Comparison is exact, so a pixel
// wrongly skipped or wrongly taken as full fails.
TEST(Stroke, SkipsAndShortcutsOnlyPixelsWhoseCoverageIsCertain) {
    struct Case {
        std::vector<Point> px;
        std::vector<double> half_widths;
    };
    const Case cases[] = {
        {{{5.3, 7.1}, {51.8, 38.6}}, {6.5, 6.5}},                        // thick diagonal
        {{{3.0, 20.5}, {60.0, 20.5}}, {9.25, 9.25}},                     // level
        {{{30.5, 2.0}, {30.5, 45.0}}, {4.0, 4.0}},                       // upright
        {{{8.2, 40.1}, {55.7, 36.9}}, {0.3, 0.3}},                       // thin, shallow
        {{{10.0, 10.0}, {12.0, 44.0}, {50.0, 30.0}}, {1.0, 12.0, 3.0}},  // widening joint
        {{{31.7, 24.2}}, {14.0}},                                        // dot
        {{{-20.0, 5.0}, {40.0, 70.0}}, {7.0, 7.0}},                      // crossing the canvas edges
        {{{20.0, 20.0}, {20.0000001, 20.0}}, {8.0, 8.0}},                // nearly coincident ends
    };
    for (const Case& c : cases) {
        Canvas canvas(64, 48, Rgb{});
        std::vector<Point> units;
        for (const Point& p : c.px) units.push_back({p.x / canvas.scale, p.y / canvas.scale});
        const auto widths = [&](std::uint64_t j) { return c.half_widths[j]; };
        stroke_polyline(canvas, units, widths, white);
        // Round trip through units, as the stroke sees its points.
        std::vector<Point> px;
        // Dividing by the scale and multiplying again may change the last bit of a coordinate. The
        // oracle must start from the same doubles as the stroke to match it exactly.
        for (const Point& p : units) px.push_back({p.x * canvas.scale, p.y * canvas.scale});
        const std::vector<float> expected = measured_everywhere(canvas, px, c.half_widths);
        // A stroke thinner than a pixel carries its width as opacity.
        const double widest = *std::max_element(c.half_widths.begin(), c.half_widths.end());
        // Only the widest point decides: the case with half-widths of 0.3 gets opacity 0.6, and a
        // stroke with any point of 0.5 or more stays opaque.
        const float opacity = widest < 0.5 ? static_cast<float>(2.0 * widest) : 1.0f;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(canvas.pixels[i].r, expected[i] * opacity) << "pixel " << i << " of case at " << c.px[0].x;
        }
    }
}

TEST(Stroke, VariableWidthTakesEachPointsHalfWidth) {
    Canvas canvas(40, 20, Rgb{});
    // The callback receives the index of the point, not a position along the line, and the radius
    // between two points is interpolated.
    const auto widening = [](std::uint64_t j) { return j == 0 ? 1.0 : 5.0; };
    stroke_polyline(canvas, px_points(canvas, {{5.5, 10.5}, {33.5, 10.5}}), widening, white);
    // Radius 1 reaches zero coverage at a distance of 1.5, so 2 pixels away is empty. At the wide
    // end full coverage lasts to 4.5, so 4 pixels away is full.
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
    // A rectangle of width 2r plus two half discs, about 2317 + 38 pixels here. The soft edge is
    // centred on the radius and gives outside what it takes inside, so it adds no area; the
    // tolerance is under 5 pixels.
    const double area = 2.0 * (r + 0.0) * length + std::numbers::pi * r * r;
    EXPECT_NEAR(total(canvas), area, area * 0.002);
}

TEST(Stroke, EachStrokeStartsFromACleanScratchWhereverItLies) {
    // Strokes of every width, some over the canvas's sides, one after the
    // other: each gathers into the scratch laid out over its own box, so any
    // entry left behind would drop or mis-blend pixels of a later stroke. In
    // Add mode from black two strokes commute exactly, so either order must
    // give the same pixels; the second canvas gives its scratch back before
    // every stroke, which must then allocate it clean again.
    std::uint64_t state = 99;
    const auto next = [&state](double lo, double hi) {
        state = splitmix64(state);
        return lo + (hi - lo) * static_cast<double>(state >> 11) * 0x1.0p-53;
    };
    for (int round = 0; round < 30; ++round) {
        std::vector<Point> strokes[2];
        double widths[2];
        for (int k = 0; k < 2; ++k) {
            double x = next(-10.0, 90.0), y = next(-10.0, 70.0), a = next(0.0, 6.3);
            // Each path has six points 9 pixels apart and turns by at most one radian at a time,
            // so it bends and can cross itself. Starting points up to 10 pixels off the canvas
            // bring in clipping.
            for (int j = 0; j < 6; ++j) {
                strokes[k].push_back({x / 60.0, y / 60.0});
                a += next(-1.0, 1.0);
                x += 9.0 * std::cos(a);
                y += 9.0 * std::sin(a);
            }
            widths[k] = next(0.2, 9.0);
        }
        // From black, the two additions yield a + b or b + a, which are equal in float. A third
        // stroke would break this, since float addition depends on grouping.
        const Paint add{{1.0f, 1.0f, 1.0f}, 0.4f, 0.0f, BlendMode::Add};
        Canvas forward(80, 60, Rgb{});
        Canvas backward(80, 60, Rgb{});
        for (int k : {0, 1}) {
            stroke_polyline(forward, strokes[k], constant_half_width(widths[k]), add);
            expect_clean_scratch(forward);
        }
        for (int k : {1, 0}) {
            backward.release_scratch();
            stroke_polyline(backward, strokes[k], constant_half_width(widths[k]), add);
        }
        ASSERT_EQ(forward.pixels, backward.pixels) << "round " << round;
        // Two black canvases would also be equal, so each round must have drawn something.
        EXPECT_GT(total(forward), 0.0) << "round " << round;
    }
}

TEST(Stroke, BandsStrokedSeparatelyGiveTheBitsOfTheWholeCanvas) {
    // Random strokes of every width and mode, with grain, some over the
    // canvas's sides, drawn once on the whole canvas and once band by band
    // (each band replaying every stroke in order with its own scratch). Bands
    // of one row, of a few rows and one past the canvas's last row all must
    // reproduce every bit and leave their scratch clean.
    std::uint64_t state = 7;
    const auto next = [&state](double lo, double hi) {
        state = splitmix64(state);
        return lo + (hi - lo) * static_cast<double>(state >> 11) * 0x1.0p-53;
    };
    struct Mark {
        std::vector<Point> points;
        double half_width;
        Paint paint;
    };
    std::vector<Mark> marks;
    const BlendMode modes[] = {BlendMode::Normal, BlendMode::Multiply, BlendMode::Screen, BlendMode::Add};
    for (int k = 0; k < 40; ++k) {
        Mark m;
        double x = next(-10.0, 100.0), y = next(-10.0, 80.0), a = next(0.0, 6.3);
        // Lengths run from 1 to 9 points, so single dots are included.
        const int n = 1 + k % 9;
        for (int j = 0; j < n; ++j) {
            m.points.push_back({x / 70.0, y / 70.0});
            a += next(-1.2, 1.2);
            x += 7.0 * std::cos(a);
            y += 7.0 * std::sin(a);
        }
        m.half_width = next(0.1, 8.0);
        // The braces fix the order of the random draws. As k % 2 and k % 4 move together, Multiply
        // and Add strokes carry grain, and Normal and Screen strokes do not.
        m.paint = Paint{{static_cast<float>(next(0, 1)), static_cast<float>(next(0, 1)), 0.3f},
                        static_cast<float>(next(0.2, 1.0)),
                        k % 2 ? 0.3f : 0.0f,
                        modes[k % 4]};
        marks.push_back(m);
    }
    Canvas whole(90, 70, Rgb{0.2f, 0.4f, 0.6f});
    // Both canvases need the same seed and background, so that banding is the only difference
    // between them.
    whole.seed = 1234;
    for (const Mark& m : marks) stroke_polyline(whole, m.points, constant_half_width(m.half_width), m.paint);
    for (std::int64_t rows : {1, 3, 16, 64}) {
        Canvas banded(90, 70, Rgb{0.2f, 0.4f, 0.6f});
        banded.seed = 1234;
        detail::StrokeScratch scratch;
        // The scratch holds one band only, canvas width times band height, and must start at zero.
        scratch.coverage.assign(90 * static_cast<std::uint64_t>(rows), 0.0f);
        // Bands are given by first and last row, both included. With 16 rows the last band is 64
        // to 79, though the canvas ends at row 69.
        for (std::int64_t first = 0; first < 70; first += rows) {
            // All strokes are replayed inside a band before the next band starts. Order matters
            // within a pixel, as these modes do not commute, but not between bands, which share no
            // pixels.
            for (const Mark& m : marks) {
                detail::stroke_polyline_band(banded, scratch, {first, first + rows - 1}, m.points,
                                             constant_half_width(m.half_width), m.paint);
            }
        }
        ASSERT_EQ(banded.pixels, whole.pixels) << rows << "-row bands";
        EXPECT_TRUE(scratch.touched.empty());
        EXPECT_EQ(std::count(scratch.coverage.begin(), scratch.coverage.end(), 0.0f),
                  static_cast<std::ptrdiff_t>(scratch.coverage.size()));
        // This checks the canvas's own scratch, which is separate from the one passed to the
        // bands.
        expect_clean_scratch(banded);
    }
}

TEST(Stroke, BlendsEveryModeAsBlendPixelWouldPixelByPixel) {
    // The gathered pixels are blended in runs where they lie side by side;
    // the result must be what blend_pixel gives each pixel with its best
    // coverage, in every mode, over a background with values outside 0..1,
    // infinities and not-a-number, and for odd opacities.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<Point> px = {{-4.2, 12.3}, {30.7, 20.1}, {55.3, 5.8}, {70.0, 44.4}};
    const BlendMode modes[] = {BlendMode::Normal, BlendMode::Multiply, BlendMode::Screen, BlendMode::Add};
    // Comparing bits tells 0.0 from -0.0 and lets equal infinities match, which a difference would
    // not, since infinity minus infinity is not a number.
    const auto same_bits = [](float a, float b) {
        // Which not-a-number comes out may depend on operand order.
        return std::isnan(a) ? std::isnan(b) : std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
    };
    for (BlendMode mode : modes) {
        for (float opacity : {0.8f, 1.0f, -0.3f, nan, 2.5f}) {
            for (double hw : {0.3, 1.7, 9.5}) {
                Canvas canvas(72, 50, Rgb{});
                for (std::size_t i = 0; i < canvas.pixels.size(); ++i) {
                    // The background runs from -0.4 to about 1.56 and repeats every 89 pixels. The
                    // other two periods, 29 and 41, share no factor with it, so the special values
                    // meet many different neighbours.
                    const float v = static_cast<float>(i % 89) / 45.0f - 0.4f;
                    canvas.pixels[i] = Rgb{v, i % 29 == 0 ? nan : 1.0f - v, i % 41 == 0 ? inf : 0.5f * v};
                }
                // The copy must be taken before the stroke, as blend_pixel starts from the same
                // background.
                Canvas expected = canvas;
                const Paint paint{{0.7f, 1.3f, nan}, opacity, 0.0f, mode};
                stroke_polyline(canvas, px_points(canvas, px), constant_half_width(hw), paint);
                const std::vector<float> cov = measured_everywhere(expected, px, {hw, hw, hw, hw});
                Paint thinned = paint;
                // For half-width 0.3 the opacity is scaled by 0.6, even when it is negative or not
                // a number.
                if (hw < 0.5) thinned.opacity = paint.opacity * static_cast<float>(2.0 * hw);
                for (std::size_t i = 0; i < cov.size(); ++i) {
                    // Pixels without coverage must be skipped, not blended with 0: zero times
                    // not-a-number is not-a-number and would spoil pixels the stroke never
                    // reaches.
                    if (cov[i] > 0.0f) blend_pixel(expected, i, thinned, cov[i]);
                }
                for (std::size_t i = 0; i < cov.size(); ++i) {
                    const Rgb& a = canvas.pixels[i];
                    const Rgb& b = expected.pixels[i];
                    ASSERT_TRUE(same_bits(a.r, b.r) && same_bits(a.g, b.g) && same_bits(a.b, b.b))
                        << "pixel " << i << " mode " << static_cast<int>(mode) << " opacity " << opacity
                        << " half-width " << hw;
                }
            }
        }
    }
}

TEST(Disc, SubPixelDiscSplatsItsArea) {
    Canvas canvas(20, 20, Rgb{});
    fill_disc(canvas, 10.5 / 20.0, 10.5 / 20.0, 0.3 / 20.0, white);
    // The disc is 0.6 pixels across and centred in a pixel, so its whole area of about 0.283 goes
    // to that one pixel, and the total shows that none is lost or spread.
    EXPECT_FLOAT_EQ(at(canvas, 10, 10), static_cast<float>(std::numbers::pi * 0.09));
    EXPECT_FLOAT_EQ(static_cast<float>(total(canvas)), at(canvas, 10, 10));
}

TEST(Disc, RingsCoverTheirAnnulusArea) {
    struct Case {
        double r_inner, r_outer;
    };
    // A full disc, a wide ring and a ring one pixel wide. The largest reaches from 18.3 to 140.3
    // across and 13.8 to 135.8 down, so none is clipped and the full area must be found.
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
    // A ring 0.4 pixels wide is widened to one pixel around its mean radius 10.2, giving 9.7 to
    // 10.7, and keeps its weight through opacity 0.4. The small tolerance allows for rounding in
    // the conversion from units.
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
    // Halfway between the centres 10.5 and 11.5 each pixel takes half. The shares always add up to
    // 1 while they all land on the canvas.
    splat_point(between, 11.0, 10.5, white);
    EXPECT_EQ(at(between, 10, 10), 0.5f);
    EXPECT_EQ(at(between, 11, 10), 0.5f);
    EXPECT_EQ(total(between), 1.0);

    Canvas corner(4, 4, Rgb{});
    splat_point(corner, 0.25, 0.25, white);  // three of its pixels lie off the canvas
    // Coordinates this large fit no integer type, so they must be rejected before being turned
    // into pixel indices.
    splat_point(corner, 1e300, -1e300, white);
    // The point is 0.25 from the pixel centre on each axis, so its weight is 0.75 * 0.75 = 0.5625.
    // The rest falls outside and is dropped, not handed to the remaining pixel.
    EXPECT_EQ(at(corner, 0, 0), 0.5625f);
    EXPECT_EQ(total(corner), 0.5625);
}

TEST(ArcBand, PointCountAndSectorArea) {
    // Zero segments count as one, giving two points on each arc; 64 segments give 2 * 65 = 130
    // points.
    EXPECT_EQ(arc_band(0.5, 0.5, 0.1, 0.2, 0.0, 1.0, 0).size(), 4u);
    const std::vector<Point> band = arc_band(0.5, 0.5, 0.1, 0.4, 0.3, 1.3, 64);
    ASSERT_EQ(band.size(), 130u);
    EXPECT_DOUBLE_EQ(band.front().x, 0.5 + 0.4 * std::cos(0.3));
    // The outer arc comes first, indices 0 to 64, from the start angle to the end angle. The inner
    // arc then runs back, so the last point lies at the start angle and the outline does not cross
    // itself.
    EXPECT_DOUBLE_EQ(band[64].y, 0.5 + 0.4 * std::sin(1.3));
    EXPECT_DOUBLE_EQ(band.back().x, 0.5 + 0.1 * std::cos(0.3));

    Canvas canvas(200, 200, Rgb{});
    // With an inner radius of 0 all points of the inner arc fall on the centre, which turns the
    // band into a pie slice.
    const std::vector<Point> pie = arc_band(0.5, 0.5, 0.0, 0.45, 0.0, std::numbers::pi / 2.0, 256);
    fill_rings(canvas, std::vector<std::vector<Point>>{pie}, BlendMode::Normal,
               solid_paint(Rgb{1.0f, 1.0f, 1.0f}, 1.0f), 0.0f);
    // The radius is 0.45 * 200 = 90 pixels, giving about 6362 for the quarter. With 256 segments
    // the straight chords lose only a few hundredths of a pixel, so the tolerance mostly serves
    // the edge coverage.
    const double area = std::numbers::pi * 90.0 * 90.0 / 4.0;
    EXPECT_NEAR(total(canvas), area, area * 0.001);
    EXPECT_EQ(at(canvas, 120, 120), 1.0f);  // increasing angles turn clockwise: down-right
    EXPECT_EQ(at(canvas, 80, 120), 0.0f);
}

}  // namespace
}  // namespace quorbel::render
