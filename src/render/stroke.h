#pragma once
// Variable-width polylines with round ends and joins. Each segment is a
// capsule whose radius runs linearly between its two points; the coverage of
// all segments is gathered in the canvas's scratch first, keeping each
// pixel's best value, and then blended once, so joints and self-overlaps
// never darken.
#include <concepts>
#include <cstdint>
#include <span>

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

namespace detail {

// Gathers one capsule (ends in pixels, radii at least 0.5) into the
// canvas's coverage scratch.
void gather_capsule(Canvas& canvas, Point p0, Point p1, double r0, double r1);

// Blends every gathered pixel once and leaves the scratch clean.
void blend_gathered(Canvas& canvas, const Paint& paint);

inline double at_least_half(double half_width) { return half_width >= 0.5 ? half_width : 0.5; }

}  // namespace detail

// Strokes `points` (units) with per-point half-widths in pixels. A stroke
// thinner than a pixel is drawn one pixel wide with its opacity scaled by
// its true width, so fine lines keep their weight at every canvas size.
template <HalfWidthFn H>
void stroke_polyline(Canvas& canvas, std::span<const Point> points, const H& half_width,
                     Paint paint) {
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
    if (n == 1) {
        const double r = detail::at_least_half(half_width(0));
        detail::gather_capsule(canvas, pixel(points[0]), pixel(points[0]), r, r);
    }
    for (std::uint64_t j = 0; j + 1 < n; ++j) {
        detail::gather_capsule(canvas, pixel(points[j]), pixel(points[j + 1]),
                               detail::at_least_half(half_width(j)),
                               detail::at_least_half(half_width(j + 1)));
    }
    detail::blend_gathered(canvas, paint);
}

}  // namespace quorbel::render
