/*
 * Blends paint into an axis-aligned rectangle, weighting each pixel by the area of its unit square
 * that the rectangle covers. The whole-canvas call delegates to the banded one, where the band
 * only limits which rows are visited and never changes a pixel's coverage.
 */
#include "render/rect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/saturate.h"

namespace quorbel::render {

void fill_rect_exact(Canvas& canvas, double xa, double ya, double xb, double yb, const Paint& paint) {
    detail::fill_rect_exact_rows(canvas, xa, ya, xb, yb, paint, whole_rows(canvas.height));
}

void detail::fill_rect_exact_rows(Canvas& canvas, double xa, double ya, double xb, double yb, const Paint& paint,
                                  RowBand rows) {
    // Corners may come in either order; min and max sort them before scaling to pixels.
    const double X0 = std::min(xa, xb) * canvas.scale;
    const double X1 = std::max(xa, xb) * canvas.scale;
    const double Y0 = std::min(ya, yb) * canvas.scale;
    const double Y1 = std::max(ya, yb) * canvas.scale;
    // Half-open range of touched columns: X0 = 2.25 and X1 = 4.5 give 2 to 5, with widths 0.75, 1
    // and 0.5.
    const std::uint64_t i0 = saturating_cast<std::uint64_t>(std::floor(X0));
    const std::uint64_t i1 = std::min(canvas.width, saturating_cast<std::uint64_t>(std::ceil(X1)));
    // The band's last row is inclusive, hence the + 1; negative bounds become 0 before the cast,
    // which would otherwise wrap them to huge rows.
    const auto first_row = static_cast<std::uint64_t>(std::max<std::int64_t>(rows.first, 0));
    const auto end_row = static_cast<std::uint64_t>(std::max<std::int64_t>(rows.last + 1, 0));
    const std::uint64_t j0 = std::max(saturating_cast<std::uint64_t>(std::floor(Y0)), first_row);
    const std::uint64_t j1 = std::min({canvas.height, saturating_cast<std::uint64_t>(std::ceil(Y1)), end_row});
    // Every pixel is blended once, from its own row and column alone.
    for (std::uint64_t j = j0; j < j1; ++j) {
        const double y = static_cast<double>(j);
        const double h = std::min(Y1, y + 1.0) - std::max(Y0, y);
        // Y0 = Y1 = 3.5 still selects row 3, with zero height; the negated test also skips NaN.
        if (!(h > 0.0)) continue;
        for (std::uint64_t i = i0; i < i1; ++i) {
            const double x = static_cast<double>(i);
            const double w = std::min(X1, x + 1.0) - std::max(X0, x);
            if (w > 0.0) blend_pixel(canvas, j * canvas.width + i, paint, static_cast<float>(w * h));
        }
    }
}

}  // namespace quorbel::render
