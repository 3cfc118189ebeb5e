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

// The working memory of a stroke: per-pixel coverage laid out over the
// stroke's box (all 0 between strokes) and the pixels it touched (empty
// between strokes). A canvas carries one; painting bands of one canvas at
// once needs one per band (a band's rows of the canvas's coverage serve).
struct StrokeScratch {
    std::span<float> coverage;
    std::vector<std::uint32_t>& touched;
};

// Rows first..last of a canvas, both included.
struct RowBand {
    std::int64_t first = 0;
    std::int64_t last = -1;
};

inline RowBand all_rows(const Canvas& canvas) { return {0, static_cast<std::int64_t>(canvas.height) - 1}; }

namespace detail {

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
// clipped to the canvas's columns and the band's rows.
PixelBox capsule_box(const Canvas& canvas, RowBand rows, Point p0, Point p1, double r0, double r1);

// Gathers one capsule into the canvas's coverage scratch, which the stroke
// lays out compactly over `stroke_box` (the union of its capsules' boxes):
// a stroke's gathered coverage then stays in the cache however far apart its
// rows lie in the canvas.
void gather_capsule(const Canvas& canvas, StrokeScratch scratch, RowBand rows, const PixelBox& stroke_box,
                    Point p0, Point p1, double r0, double r1);

// Blends every gathered pixel once and leaves the scratch clean.
void blend_gathered(Canvas& canvas, StrokeScratch scratch, const PixelBox& stroke_box, const Paint& paint);

inline double at_least_half(double half_width) { return half_width >= 0.5 ? half_width : 0.5; }

}  // namespace detail

// Strokes `points` (units) with per-point half-widths in pixels, drawing
// only in the rows of `rows` with the given scratch, whose coverage must
// hold at least width x (rows in the band) entries. Every pixel gets the
// bits the whole stroke gives it: coverage depends only on the pixel and
// the capsules, and each pixel is blended once. So bands of one canvas can
// be painted at once, each with its own scratch.
template <HalfWidthFn H>
void stroke_polyline_rows(Canvas& canvas, StrokeScratch scratch, RowBand rows, std::span<const Point> points,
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
    detail::PixelBox box;
    each_segment([&](Point p0, Point p1, double r0, double r1) {
        box.include(detail::capsule_box(canvas, rows, p0, p1, r0, r1));
    });
    if (box.empty()) return;
    each_segment([&](Point p0, Point p1, double r0, double r1) {
        detail::gather_capsule(canvas, scratch, rows, box, p0, p1, r0, r1);
    });
    detail::blend_gathered(canvas, scratch, box, paint);
}

// Strokes `points` (units) with per-point half-widths in pixels. A stroke
// thinner than a pixel is drawn one pixel wide with its opacity scaled by
// its true width, so fine lines keep their weight at every canvas size.
template <HalfWidthFn H>
void stroke_polyline(Canvas& canvas, std::span<const Point> points, const H& half_width,
                     Paint paint) {
    stroke_polyline_rows(canvas, StrokeScratch{canvas.coverage, canvas.touched}, all_rows(canvas), points,
                         half_width, paint);
}

}  // namespace quorbel::render
