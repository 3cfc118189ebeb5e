/*
 * Finds the pixel whose centre lies at or before the position on both axes, then blends it and its
 * right and lower neighbours by distance; the whole-canvas call is the band form run over every
 * row.
 */
#include "render/splat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/saturate.h"

namespace quorbel::render {

void splat_point(Canvas& canvas, double x, double y, const Paint& paint) {
    detail::splat_point_rows(canvas, x, y, paint, whole_rows(canvas.height));
}

void detail::splat_point_rows(Canvas& canvas, double x, double y, const Paint& paint, RowBand rows) {
    // Pixel centres sit at half coordinates: x = 2.75 gives bx = 2 and fx = 0.25, so column 2
    // weighs 0.75 and column 3 weighs 0.25.
    const std::int64_t bx = saturating_cast<std::int64_t>(std::floor(x - 0.5));
    const std::int64_t by = saturating_cast<std::int64_t>(std::floor(y - 0.5));
    const float fx = static_cast<float>((x - 0.5) - static_cast<double>(bx));
    const float fy = static_cast<float>((y - 0.5) - static_cast<double>(by));
    // Far-off positions are pulled in just past the canvas so that bx + 1
    // cannot overflow; they still land off the canvas.
    const std::int64_t limit = static_cast<std::int64_t>(std::max(canvas.width, canvas.height)) + 2;
    // The floor is -2 because -1 is a real case: its right neighbour is column 0.
    const std::int64_t cx = std::clamp<std::int64_t>(bx, -2, limit);
    const std::int64_t cy = std::clamp<std::int64_t>(by, -2, limit);
    const auto blend_at = [&](std::int64_t px, std::int64_t py, float coverage) {
        if (px < 0 || py < 0 || py < rows.first || py > rows.last) return;
        const auto ux = static_cast<std::uint64_t>(px);
        const auto uy = static_cast<std::uint64_t>(py);
        // Without the column test, an index past the right edge would land in the next row.
        if (ux >= canvas.width || uy >= canvas.height) return;
        blend_pixel(canvas, uy * canvas.width + ux, paint, coverage);
    };
    blend_at(cx, cy, (1.0f - fx) * (1.0f - fy));
    blend_at(cx + 1, cy, (1.0f - fy) * fx);
    blend_at(cx, cy + 1, (1.0f - fx) * fy);
    blend_at(cx + 1, cy + 1, fx * fy);
}

}  // namespace quorbel::render
