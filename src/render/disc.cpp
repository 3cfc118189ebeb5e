#include "render/disc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "common/saturate.h"
#include "render/splat.h"

namespace quorbel::render {

namespace {

// The opacity a sub-pixel disc of pixel radius r carries as a splat: its area.
float area_opacity(double r) { return static_cast<float>(std::numbers::pi * (r * r)); }

// Pixels a disc or ring of outer radius R may touch, clipped to the canvas
// and to `rows`, both ends included.
struct AnnulusBox {
    std::int64_t x0, x1, y0, y1;
};

AnnulusBox annulus_box(const Canvas& canvas, double cx, double cy, double big_r, RowBand rows) {
    const std::int64_t last_col = static_cast<std::int64_t>(canvas.width) - 1;
    const std::int64_t last_row = static_cast<std::int64_t>(canvas.height) - 1;
    return {std::max<std::int64_t>(0, to_i64(std::floor(cx - big_r - 1.0))),
            std::min(last_col, to_i64(std::ceil(cx + big_r + 1.0))),
            std::max({std::int64_t{0}, rows.first, to_i64(std::floor(cy - big_r - 1.0))}),
            std::min({last_row, rows.last, to_i64(std::ceil(cy + big_r + 1.0))})};
}

// A disc's coverage of a pixel centre at distance d.
double disc_coverage(double big_r, double d) { return std::clamp(big_r + 0.5 - d, 0.0, 1.0); }

void raster_annulus_rows(Canvas& canvas, double cx, double cy, double r_inner, double r_outer, const Paint& paint,
                         RowBand rows) {
    const double big_r = r_outer;
    const double r = r_inner;
    const AnnulusBox box = annulus_box(canvas, cx, cy, big_r, rows);

    const bool ring = r > 0.0;
    // Coverage needs a centre closer than R + 0.5 and, for a ring, farther
    // than r - 0.5. Per row that leaves an outer span minus an inner hole;
    // both are widened (the hole narrowed) by a pixel of margin so rounding
    // can never drop a pixel, and a large thin ring costs its outline only.
    const double outer_reach = big_r + 0.5;
    const double inner_reach = r - 0.5;
    for (std::int64_t y = box.y0; y <= box.y1; ++y) {
        const double py = static_cast<double>(y) + 0.5;
        const double dy = py - cy;
        std::int64_t x_first = box.x0;
        std::int64_t x_last = box.x1;
        std::int64_t hole_first = 1;  // an empty hole
        std::int64_t hole_last = 0;
        const double outer_sq = outer_reach * outer_reach - dy * dy;
        if (std::isfinite(outer_sq)) {
            if (outer_sq < 0.0 && std::abs(dy) > outer_reach + 1.0) continue;
            const double half = std::sqrt(std::max(outer_sq, 0.0));
            x_first = std::max(x_first, to_i64(std::floor(cx - 0.5 - half) - 1.0));
            x_last = std::min(x_last, to_i64(std::ceil(cx - 0.5 + half) + 1.0));
        }
        if (ring && inner_reach > 0.0 && std::isfinite(cx)) {
            const double inner_sq = inner_reach * inner_reach - dy * dy;
            if (std::isfinite(inner_sq) && inner_sq > 0.0) {
                const double half = std::sqrt(inner_sq);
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
                const double outer = disc_coverage(big_r, d);
                const double cov = ring ? std::min(std::clamp(d - r + 0.5, 0.0, 1.0), outer) : outer;
                if (cov > 0.0) {
                    blend_pixel(canvas, row + static_cast<std::uint64_t>(x), paint, static_cast<float>(cov));
                }
            }
        };
        if (hole_first <= hole_last) {
            span(x_first, std::min(x_last, hole_first - 1));
            span(std::max(x_first, hole_last + 1), x_last);
        } else {
            span(x_first, x_last);
        }
    }
}

bool same_bits(const Rgb& a, const Rgb& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

void raster_annulus(Canvas& canvas, double cx, double cy, double r_inner, double r_outer, const Paint& paint) {
    raster_annulus_rows(canvas, cx, cy, r_inner, r_outer, paint, whole_rows(canvas.height));
}

void fill_disc(Canvas& canvas, double cx, double cy, double r, Paint paint) {
    const double s = canvas.scale;
    detail::fill_disc_rows(canvas, cx * s, cy * s, r * s, paint, whole_rows(canvas.height));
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

namespace quorbel::render::detail {

void fill_disc_rows(Canvas& canvas, double cx, double cy, double r, Paint paint, RowBand rows) {
    if (r < 0.5) {
        paint.opacity = paint.opacity * area_opacity(r);
        splat_point_rows(canvas, cx, cy, paint, rows);
        return;
    }
    raster_annulus_rows(canvas, cx, cy, 0.0, r, paint, rows);
}

void fill_concentric_discs_rows(Canvas& canvas, double cx, double cy, std::span<const double> radii, const Paint& paint,
                                RowBand rows) {
    if (radii.empty()) return;
    // The one-visit form is written for a Normal blend without grain (grain
    // would give equal colours different blends); any other paint, shrinking
    // radii and discs below half a pixel (drawn as splats) go disc by disc.
    const bool fused = radii.front() >= 0.5 && std::is_sorted(radii.begin(), radii.end()) &&
                       paint.blend == BlendMode::Normal && !(paint.grain > 0.0f);
    if (!fused) {
        for (double r : radii) fill_disc_rows(canvas, cx, cy, r, paint, rows);
        return;
    }
    // The widest disc's box holds every pixel any disc covers.
    const AnnulusBox box = annulus_box(canvas, cx, cy, radii.back(), rows);
    const auto discs = static_cast<std::int64_t>(radii.size());
    for (std::int64_t y = box.y0; y <= box.y1; ++y) {
        const double dy = (static_cast<double>(y) + 0.5) - cy;
        const std::uint64_t row = static_cast<std::uint64_t>(y) * canvas.width;
        // A pixel that the discs from `first` on all cover fully takes the
        // same blends as any other such pixel with the same first disc: with
        // the same colour before, it has the same colour after. Along a row
        // of a smooth background most pixels repeat the last.
        std::int64_t memo_first = -1;
        Rgb memo_in;
        Rgb memo_out;
        for (std::int64_t x = box.x0; x <= box.x1; ++x) {
            const double dx = (static_cast<double>(x) + 0.5) - cx;
            const double d = std::sqrt(dx * dx + dy * dy);
            // The discs grow, so the ones before the first that reaches the
            // pixel miss it too; one more is tried in case the search and
            // the coverage round differently.
            std::int64_t first = std::upper_bound(radii.begin(), radii.end(), d - 0.5) - radii.begin();
            if (first > 0) --first;
            while (first < discs && !(disc_coverage(radii[static_cast<std::size_t>(first)], d) > 0.0)) ++first;
            if (first == discs) continue;
            const std::uint64_t index = row + static_cast<std::uint64_t>(x);
            Rgb& pixel = canvas.pixels[index];
            const bool full = disc_coverage(radii[static_cast<std::size_t>(first)], d) == 1.0;
            if (full && first == memo_first && same_bits(pixel, memo_in)) {
                pixel = memo_out;
                continue;
            }
            const Rgb before = pixel;
            for (std::int64_t k = first; k < discs; ++k) {
                const double cov = disc_coverage(radii[static_cast<std::size_t>(k)], d);
                if (cov > 0.0) blend_pixel_as<BlendMode::Normal>(canvas, index, paint, static_cast<float>(cov));
            }
            if (full) {
                memo_first = first;
                memo_in = before;
                memo_out = pixel;
            }
        }
    }
}

}  // namespace quorbel::render::detail
