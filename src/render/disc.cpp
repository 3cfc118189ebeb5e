/*
 * Rasterises discs and rings into per-pixel coverage. fill_disc and fill_ring scale the centre and
 * radii to pixels, then either hand a sub-pixel disc to splat_point or call raster_annulus, which
 * walks the rows of the clipped box and passes each covered pixel to blend_pixel. Both take the
 * paint by value because they fold the size of a small mark into its opacity first.
 */
#include "render/disc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "common/saturate.h"
#include "render/splat.h"

namespace quorbel::render {

namespace {

// The opacity a sub-pixel disc of pixel radius r carries as a splat: its area.
float area_opacity(double r) { return static_cast<float>(std::numbers::pi * (r * r)); }

}  // namespace

void raster_annulus(Canvas& canvas, double cx, double cy, double r_inner, double r_outer,
                    const Paint& paint) {
    const double big_r = r_outer;
    const double r = r_inner;
    const std::int64_t last_col = static_cast<std::int64_t>(canvas.width) - 1;
    const std::int64_t last_row = static_cast<std::int64_t>(canvas.height) - 1;
    // Clipping to the canvas here keeps x and y non-negative and in range, which the unsigned
    // index arithmetic below relies on.
    const std::int64_t bx0 = std::max<std::int64_t>(0, to_i64(std::floor(cx - big_r - 1.0)));
    const std::int64_t bx1 = std::min(last_col, to_i64(std::ceil(cx + big_r + 1.0)));
    const std::int64_t by0 = std::max<std::int64_t>(0, to_i64(std::floor(cy - big_r - 1.0)));
    const std::int64_t by1 = std::min(last_row, to_i64(std::ceil(cy + big_r + 1.0)));

    const bool ring = r > 0.0;
    // Coverage needs a centre closer than R + 0.5 and, for a ring, farther
    // than r - 0.5. Per row that leaves an outer span minus an inner hole;
    // both are widened (the hole narrowed) by a pixel of margin so rounding
    // can never drop a pixel, and a large thin ring costs its outline only.
    const double outer_reach = big_r + 0.5;
    const double inner_reach = r - 0.5;
    for (std::int64_t y = by0; y <= by1; ++y) {
        const double py = static_cast<double>(y) + 0.5;
        const double dy = py - cy;
        std::int64_t x_first = bx0;
        std::int64_t x_last = bx1;
        std::int64_t hole_first = 1;  // an empty hole
        std::int64_t hole_last = 0;
        const double outer_sq = outer_reach * outer_reach - dy * dy;
        if (std::isfinite(outer_sq)) {
            // A row barely out of reach is kept with a half-width of 0. If the squares overflow,
            // the row falls back to the full box width.
            if (outer_sq < 0.0 && std::abs(dy) > outer_reach + 1.0) continue;
            const double half = std::sqrt(std::max(outer_sq, 0.0));
            x_first = std::max(x_first, to_i64(std::floor(cx - 0.5 - half) - 1.0));
            x_last = std::min(x_last, to_i64(std::ceil(cx - 0.5 + half) + 1.0));
        }
        // The sign is tested before squaring: with r = 0.2 the reach is -0.3, and its square 0.09
        // would open a hole where pixels still have coverage.
        if (ring && inner_reach > 0.0 && std::isfinite(cx)) {
            const double inner_sq = inner_reach * inner_reach - dy * dy;
            if (std::isfinite(inner_sq) && inner_sq > 0.0) {
                const double half = std::sqrt(inner_sq);
                // With cx = 50.5, r = 20 and dy = 0, half is 19.5 and columns 32 to 68 are
                // skipped.
                hole_first = to_i64(std::ceil(cx - 0.5 - half) + 1.0);
                hole_last = to_i64(std::floor(cx - 0.5 + half) - 1.0);
            }
        }
        const std::uint64_t row = static_cast<std::uint64_t>(y) * canvas.width;
        const auto span = [&](std::int64_t first, std::int64_t last) {
            for (std::int64_t x = first; x <= last; ++x) {
                const double px = static_cast<double>(x) + 0.5;
                const double dx = px - cx;
                const double d = std::sqrt(dx * dx + dy * dy);
                const double outer = std::clamp(big_r + 0.5 - d, 0.0, 1.0);
                // Each circle is a one-pixel linear ramp: for R = 10 a centre at distance 10.2
                // gets 0.3, and one at 10.5 gets 0. A ring takes the smaller of its two ramps.
                const double cov = ring ? std::min(std::clamp(d - r + 0.5, 0.0, 1.0), outer) : outer;
                if (cov > 0.0) {
                    blend_pixel(canvas, row + static_cast<std::uint64_t>(x), paint,
                                static_cast<float>(cov));
                }
            }
        };
        // The two spans never overlap, so no pixel is blended twice, which would show with a
        // translucent paint.
        if (hole_first <= hole_last) {
            span(x_first, std::min(x_last, hole_first - 1));
            span(std::max(x_first, hole_last + 1), x_last);
        } else {
            span(x_first, x_last);
        }
    }
}

void fill_disc(Canvas& canvas, double cx, double cy, double r, Paint paint) {
    const double s = canvas.scale;
    cx *= s;
    cy *= s;
    r *= s;
    if (r < 0.5) {
        // A pixel radius of 0.3 multiplies the opacity by about 0.28.
        paint.opacity = paint.opacity * area_opacity(r);
        splat_point(canvas, cx, cy, paint);
        return;
    }
    raster_annulus(canvas, cx, cy, 0.0, r, paint);
}

void fill_ring(Canvas& canvas, double cx, double cy, double r_inner, double r_outer, Paint paint) {
    const double s = canvas.scale;
    cx *= s;
    cy *= s;
    double outer = r_outer * s;
    if (r_inner <= 0.0 && outer < 0.5) {
        paint.opacity = paint.opacity * area_opacity(outer);
        splat_point(canvas, cx, cy, paint);
        return;
    }
    double inner = r_inner * s;
    // The ring is widened about its middle radius: 10 to 10.4 becomes 9.7 to 10.7 at 0.4 of the
    // opacity. Radii in reversed order give opacity 0, so nothing is painted.
    if (r_inner > 0.0 && outer - inner < 1.0) {
        paint.opacity = paint.opacity * static_cast<float>(std::max(0.0, outer - inner));
        outer = (inner + outer) * 0.5 + 0.5;
        inner = outer - 1.0;
    }
    raster_annulus(canvas, cx, cy, inner, outer, paint);
}

}  // namespace quorbel::render
