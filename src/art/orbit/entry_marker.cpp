/*
 * Marks the entry offset with a thin ray and a ringed dot at the same angle, so the dot sits on
 * the ray and is painted over it. A genome without an entry offset is marked at offset 0.
 */
#include "art/orbit/entry_marker.h"

#include "art/orbit/marks.h"
#include "render/disc.h"

namespace quorbel::art::orbit {

void paint_entry_marker(render::Canvas& canvas, const StyleContext& ctx, const OrbitLayout& layout) {
    const Palette& palette = ctx.palette;
    const double R = layout.radius;
    const double a = offset_angle(ctx.genome, layout, ctx.genome.entry_offset.value_or(0));
    stroke_ray(canvas, layout, a, 0.19 * R, 0.618 * R + 0.01 * R, 0.00055,
               plain_paint(palette.ink, 0.55f, layout.line_blend));
    const render::Rgb mark = palette.dark ? palette.ink : palette.accents[0];
    // 0.578 of the radius, inside the ray's span of 0.19 to 0.628.
    const render::Point q = polar(layout, 0.6 * R - 0.022 * R, a);
    render::fill_ring(canvas, q.x, q.y, 0.0072, 0.0092, plain_paint(mark, 0.9f, render::BlendMode::Normal));
    render::fill_disc(canvas, q.x, q.y, 0.0036, plain_paint(mark, 1.0f, render::BlendMode::Normal));
}

}  // namespace quorbel::art::orbit
