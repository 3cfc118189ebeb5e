#pragma once
// Variable-width polylines with round ends and joins. Each segment is a
// capsule whose radius runs linearly between its two points; the coverage of
// all segments is gathered in the canvas's scratch first, keeping each
// pixel's best value, and then blended once, so joints and self-overlaps
// never darken.
#include <algorithm>
#include <concepts>
#include <cstdint>
#include <span>
#include <vector>

#include "render/canvas.h"
#include "render/point.h"
#include "render/row_band.h"

namespace quorbel::render {

// The half-width (in pixels) of the stroke at a point index. Called several
// times per index; it must give the same value each time.
template <class F>
concept HalfWidthFn = requires(const F& half_width, std::uint64_t index) {
    { half_width(index) } -> std::convertible_to<double>;
};

struct ConstantHalfWidth {
    double value = 0.0;

    double operator()(std::uint64_t) const { return value; }
};

inline ConstantHalfWidth constant_half_width(double value) { return {value}; }

namespace detail {

// Scratch for strokes gathered apart from the canvas's own, so that several
// threads can stroke one canvas at once, each in rows of its own.
struct StrokeScratch {
    std::vector<float> coverage;         // all 0 between strokes
    std::vector<std::uint32_t> touched;  // empty between strokes
};

// A box of pixels, both ends included; empty when x0 > x1 or y0 > y1.
struct PixelBox {
    std::int64_t x0 = 0;
    std::int64_t x1 = -1;
    std::int64_t y0 = 0;
    std::int64_t y1 = -1;

    bool empty() const { return x0 > x1 || y0 > y1; }
    void include(const PixelBox& b) {
        if (b.empty()) return;
        if (empty()) {
            *this = b;
            return;
        }
        x0 = std::min(x0, b.x0);
        x1 = std::max(x1, b.x1);
        y0 = std::min(y0, b.y0);
        y1 = std::max(y1, b.y1);
    }
};

// The pixels one capsule (ends in pixels, radii at least 0.5) measures,
// clipped to the canvas.
PixelBox capsule_box(const Canvas& canvas, Point p0, Point p1, double r0, double r1);

// Where a stroke gathers: coverage entries laid out compactly over the
// stroke's box, and the canvas indices that got their first coverage.
struct GatherScratch {
    float* coverage;
    std::vector<std::uint32_t>& touched;
};

// Gathers the rows of one capsule that lie within `stroke_box` into the
// scratch, which the stroke lays out compactly over `stroke_box` (the union
// of its capsules' boxes, cut to the rows being drawn): a stroke's gathered
// coverage then stays in the cache however far apart its rows lie in the
// canvas. Cutting rows changes no pixel's measure: a pixel's coverage
// depends only on the capsule and the pixel's centre.
void gather_capsule(Canvas& canvas, GatherScratch scratch, const PixelBox& stroke_box, Point p0, Point p1, double r0,
                    double r1);

// Blends every gathered pixel once and leaves the scratch clean.
void blend_gathered(Canvas& canvas, GatherScratch scratch, const PixelBox& stroke_box, const Paint& paint);

inline double at_least_half(double half_width) { return half_width >= 0.5 ? half_width : 0.5; }

template <HalfWidthFn H>
void stroke_rows(Canvas& canvas, GatherScratch scratch, RowBand rows, std::span<const Point> points,
                 const H& half_width, Paint paint) {
    if (points.empty()) return;
    const std::uint64_t n = points.size();
    double widest = 0.0;
    for (std::uint64_t j = 0; j < n; ++j) {
        const double h = half_width(j);
        if (h > widest) widest = h;  // not-a-number never wins
    }
    if (widest < 0.5) {
        const double g = 2.0 * widest;
        if (g <= static_cast<double>(0.002f)) return;
        paint.opacity = paint.opacity * static_cast<float>(g);
    }
    const double scale = canvas.scale;
    const auto pixel = [scale](const Point& p) { return Point{p.x * scale, p.y * scale}; };
    const auto each_segment = [&](auto&& fn) {
        if (n == 1) {
            const double r = detail::at_least_half(half_width(0));
            fn(pixel(points[0]), pixel(points[0]), r, r);
        }
        for (std::uint64_t j = 0; j + 1 < n; ++j) {
            fn(pixel(points[j]), pixel(points[j + 1]), detail::at_least_half(half_width(j)),
               detail::at_least_half(half_width(j + 1)));
        }
    };
    PixelBox box;
    each_segment([&](Point p0, Point p1, double r0, double r1) {
        PixelBox b = capsule_box(canvas, p0, p1, r0, r1);
        b.y0 = std::max(b.y0, rows.first);
        b.y1 = std::min(b.y1, rows.last);
        box.include(b);
    });
    if (box.empty()) return;
    each_segment(
        [&](Point p0, Point p1, double r0, double r1) { gather_capsule(canvas, scratch, box, p0, p1, r0, r1); });
    blend_gathered(canvas, scratch, box, paint);
}

// stroke_polyline limited to the rows of `band`, gathering in `scratch`,
// whose coverage must hold at least width x (band rows) entries: each pixel
// of the band gets the bits stroke_polyline gives it and no other pixel
// changes. Horizontal bands stroked at once, each with its own scratch and
// the same strokes in the same order, therefore paint the canvas of one
// thread (DrawList).
template <HalfWidthFn H>
void stroke_polyline_band(Canvas& canvas, StrokeScratch& scratch, RowBand band, std::span<const Point> points,
                          const H& half_width, Paint paint) {
    const RowBand rows{std::max<std::int64_t>(band.first, 0),
                       std::min(band.last, static_cast<std::int64_t>(canvas.height) - 1)};
    if (rows.first > rows.last || canvas.width == 0) return;
    const auto count = static_cast<std::uint64_t>(rows.last - rows.first + 1);
    if (scratch.coverage.size() / canvas.width < count) fatal("stroke scratch smaller than its band");
    stroke_rows(canvas, {scratch.coverage.data(), scratch.touched}, rows, points, half_width, paint);
}

}  // namespace detail

// Strokes `points` (units) with per-point half-widths in pixels. A stroke
// thinner than a pixel is drawn one pixel wide with its opacity scaled by
// its true width, so fine lines keep their weight at every canvas size.
template <HalfWidthFn H>
void stroke_polyline(Canvas& canvas, std::span<const Point> points, const H& half_width, Paint paint) {
    using detail::CanvasScratch;
    detail::stroke_rows(canvas, {CanvasScratch::clean_coverage(canvas), CanvasScratch::touched(canvas)},
                        whole_rows(canvas.height), points, half_width, paint);
}

}  // namespace quorbel::render
