#include "art/mat.h"

#include <cmath>

#include "art/gradient_paint.h"
#include "common/saturate.h"
#include "render/draw_list.h"

namespace quorbel::art {

void paint_content_gradient(render::Canvas& canvas, const ContentRect& rect, const Palette& palette) {
    // The closing edges of the rectangle's ring, as a fill of the ring has them.
    const render::Point a{rect.x0, rect.y0}, b{rect.x1, rect.y0}, c{rect.x1, rect.y1}, d{rect.x0, rect.y1};
    const render::Edge edges[] = {{a, b}, {b, c}, {c, d}, {d, a}};
    // The rectangle covers most of a canvas of hundreds of megabytes, which
    // the list paints in bands on the pool.
    render::DrawList list(canvas);
    list.fill(edges, render::BlendMode::Normal,
              gradient_paint(canvas.scale, rect.y0, rect.y1, palette.background, palette.background_end), 0.0f);
    list.draw();
}

void paint_mat_strips(render::Canvas& canvas, const ContentRect& rect) {
    const double W = static_cast<double>(canvas.width) / canvas.scale;
    const double H = static_cast<double>(canvas.height) / canvas.scale;
    const double m = MAT_MARGIN;
    const render::Paint mat{MAT_COLOR, 1.0f, 0.0f, render::BlendMode::Normal};
    render::DrawList list(canvas);
    list.rect(0.0, 0.0, W, m, mat);
    list.rect(0.0, rect.y1, W, H, mat);
    list.rect(0.0, m, m, rect.y1, mat);
    list.rect(rect.x1, m, W, rect.y1, mat);
    list.draw();
}

render::BloomSource mat_bloom_source(const render::Canvas& canvas, const ContentRect& rect, bool framed) {
    if (!framed) return {};
    const double s = canvas.scale;
    return {saturating_cast<std::uint64_t>(std::ceil(rect.x0 * s)),
            saturating_cast<std::uint64_t>(std::ceil(rect.y0 * s)),
            saturating_cast<std::uint64_t>(std::floor(rect.x1 * s)),
            saturating_cast<std::uint64_t>(std::floor(rect.y1 * s))};
}

}  // namespace quorbel::art
