#include "art/mat.h"

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "art/gradient_paint.h"
#include "common/saturate.h"
#include "render/fill.h"

namespace quorbel::art {

void paint_content_gradient(render::Canvas& canvas, const ContentRect& rect, const Palette& palette) {
    // The closing edges of the rectangle's ring, as a fill of the ring has them.
    const render::Point a{rect.x0, rect.y0}, b{rect.x1, rect.y0}, c{rect.x1, rect.y1}, d{rect.x0, rect.y1};
    const render::Edge edges[] = {{a, b}, {b, c}, {c, d}, {d, a}};
    const GradientPaint paint =
        gradient_paint(canvas.scale, rect.y0, rect.y1, palette.background, palette.background_end);
    // The rectangle covers most of a canvas of hundreds of megabytes: its
    // rows go to the pool in bands, each with cells of its own, and a band
    // gets the bits the one whole fill gives its pixels.
    tbb::enumerable_thread_specific<std::vector<float>> cells;
    tbb::parallel_for(tbb::blocked_range<std::int64_t>(0, static_cast<std::int64_t>(canvas.height), 16),
                      [&](const tbb::blocked_range<std::int64_t>& rows) {
        render::fill_edges_band(canvas, cells.local(), {rows.begin(), rows.end() - 1}, edges,
                                render::BlendMode::Normal, paint, 0.0f);
    });
}

void fill_rect_exact(render::Canvas& canvas, double xa, double ya, double xb, double yb,
                     const render::Paint& paint) {
    const double X0 = std::min(xa, xb) * canvas.scale;
    const double X1 = std::max(xa, xb) * canvas.scale;
    const double Y0 = std::min(ya, yb) * canvas.scale;
    const double Y1 = std::max(ya, yb) * canvas.scale;
    const std::uint64_t i0 = saturating_cast<std::uint64_t>(std::floor(X0));
    const std::uint64_t i1 = std::min(canvas.width, saturating_cast<std::uint64_t>(std::ceil(X1)));
    const std::uint64_t j0 = saturating_cast<std::uint64_t>(std::floor(Y0));
    const std::uint64_t j1 = std::min(canvas.height, saturating_cast<std::uint64_t>(std::ceil(Y1)));
    if (i0 >= i1 || j0 >= j1) return;
    // Every pixel is blended once, from its own row and column alone, so the
    // rows can go to the pool in any order.
    tbb::parallel_for(tbb::blocked_range<std::uint64_t>(j0, j1), [&](const tbb::blocked_range<std::uint64_t>& rows) {
        for (std::uint64_t j = rows.begin(); j != rows.end(); ++j) {
            const double y = static_cast<double>(j);
            const double h = std::min(Y1, y + 1.0) - std::max(Y0, y);
            if (!(h > 0.0)) continue;
            for (std::uint64_t i = i0; i < i1; ++i) {
                const double x = static_cast<double>(i);
                const double w = std::min(X1, x + 1.0) - std::max(X0, x);
                if (w > 0.0) render::blend_pixel(canvas, j * canvas.width + i, paint, static_cast<float>(w * h));
            }
        }
    });
}

void paint_mat_strips(render::Canvas& canvas, const ContentRect& rect) {
    const double W = static_cast<double>(canvas.width) / canvas.scale;
    const double H = static_cast<double>(canvas.height) / canvas.scale;
    const double m = MAT_MARGIN;
    const render::Paint mat{MAT_COLOR, 1.0f, 0.0f, render::BlendMode::Normal};
    fill_rect_exact(canvas, 0.0, 0.0, W, m, mat);
    fill_rect_exact(canvas, 0.0, rect.y1, W, H, mat);
    fill_rect_exact(canvas, 0.0, m, m, rect.y1, mat);
    fill_rect_exact(canvas, rect.x1, m, W, rect.y1, mat);
}

render::BloomSource mat_bloom_source(const render::Canvas& canvas, const ContentRect& rect, bool framed) {
    if (!framed) return {};
    const double s = canvas.scale;
    return {saturating_cast<std::uint64_t>(std::ceil(rect.x0 * s)), saturating_cast<std::uint64_t>(std::ceil(rect.y0 * s)),
            saturating_cast<std::uint64_t>(std::floor(rect.x1 * s)),
            saturating_cast<std::uint64_t>(std::floor(rect.y1 * s))};
}

}  // namespace quorbel::art
