#include "render/stroke.h"

#include <algorithm>
#include <cmath>

#include "common/saturate.h"

namespace quorbel::render::detail {

namespace {

std::int64_t to_i64(double v) { return saturating_cast<std::int64_t>(v); }

}  // namespace

void gather_capsule(Canvas& canvas, Point p0, Point p1, double r0, double r1) {
    const double u = std::max(r0, r1) + 1.0;
    const std::int64_t last_col = static_cast<std::int64_t>(canvas.width) - 1;
    const std::int64_t last_row = static_cast<std::int64_t>(canvas.height) - 1;
    const std::int64_t bx0 = std::max<std::int64_t>(0, to_i64(std::floor(std::min(p0.x, p1.x) - u)));
    const std::int64_t bx1 = std::min(last_col, to_i64(std::ceil(std::max(p0.x, p1.x) + u)));
    const std::int64_t by0 = std::max<std::int64_t>(0, to_i64(std::floor(std::min(p0.y, p1.y) - u)));
    const std::int64_t by1 = std::min(last_row, to_i64(std::ceil(std::max(p0.y, p1.y) + u)));
    if (bx0 > bx1 || by0 > by1) return;

    const double dx = p1.x - p0.x;
    const double dy = p1.y - p0.y;
    const double l2 = dx * dx + dy * dy;
    const double inv = l2 > 1e-12 ? 1.0 / l2 : 0.0;
    const double dr = r1 - r0;

    // Only centres closer than `reach` to the segment get coverage, and all
    // of those lie in a slab of that half-width around its line. Per row
    // the slab is an interval, which (with a pixel of margin for rounding)
    // bounds the columns worth measuring; a long diagonal then costs its
    // outline, not its whole bounding box.
    const double reach = std::max(r0, r1) + 0.5;
    const bool use_slab = inv > 0.0 && dy != 0.0;
    const double run = use_slab ? dx / dy : 0.0;
    const double half_run = use_slab ? reach * std::sqrt(l2) / std::abs(dy) : 0.0;

    float* coverage = canvas.coverage.data();
    for (std::int64_t y = by0; y <= by1; ++y) {
        const double cy = static_cast<double>(y) + 0.5;
        std::int64_t x_first = bx0;
        std::int64_t x_last = bx1;
        if (use_slab) {
            const double xc = p0.x + (cy - p0.y) * run - 0.5;
            const double lo = std::floor(xc - half_run) - 1.0;
            const double hi = std::ceil(xc + half_run) + 1.0;
            if (std::isfinite(lo) && std::isfinite(hi)) {
                x_first = std::max(x_first, to_i64(lo));
                x_last = std::min(x_last, to_i64(hi));
            }
        }
        const std::uint64_t row = static_cast<std::uint64_t>(y) * canvas.width;
        const double ey = cy - p0.y;
        for (std::int64_t x = x_first; x <= x_last; ++x) {
            const double cx = static_cast<double>(x) + 0.5;
            const double t = std::clamp(((cx - p0.x) * dx + ey * dy) * inv, 0.0, 1.0);
            const double qx = p0.x + t * dx - cx;
            const double qy = p0.y + t * dy - cy;
            const double dist = std::sqrt(qx * qx + qy * qy);
            const float cov = static_cast<float>(std::clamp(r0 + t * dr + 0.5 - dist, 0.0, 1.0));
            if (cov > 0.0f) {
                const std::uint64_t index = row + static_cast<std::uint64_t>(x);
                float& entry = coverage[index];
                if (entry == 0.0f) canvas.touched.push_back(static_cast<std::uint32_t>(index));
                entry = std::max(entry, cov);
            }
        }
    }
}

void blend_gathered(Canvas& canvas, const Paint& paint) {
    for (const std::uint32_t index : canvas.touched) {
        const float c = canvas.coverage[index];
        canvas.coverage[index] = 0.0f;
        blend_pixel(canvas, index, paint, c);
    }
    canvas.touched.clear();
}

}  // namespace quorbel::render::detail
