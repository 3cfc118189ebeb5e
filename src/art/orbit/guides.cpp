/*
 * Draws the faint background scale from filled rings and short rays, all placed from the layout's
 * radius. Tick angles come from offset_angle, so the scale follows the region arcs.
 */
#include "art/orbit/guides.h"

#include "art/orbit/marks.h"
#include "common/saturate.h"
#include "render/disc.h"

namespace quorbel::art::orbit {

void paint_guide_rings(render::Canvas& canvas, const StyleContext& ctx, const OrbitLayout& layout) {
    const double R = layout.radius;
    for (const double f : {0.2, 0.4, 0.585, 0.925, 1.0}) {
        // The exact comparison holds because f comes straight from the list, so the outermost ring
        // is the stronger one.
        const float opacity = f == 1.0 ? 0.16f : 0.08f;
        render::fill_ring(canvas, layout.centre.x, layout.centre.y, f * R - 0.0004, f * R + 0.0004,
                          plain_paint(ctx.palette.ink, opacity, layout.line_blend));
    }
}

void paint_percentage_ticks(render::Canvas& canvas, const StyleContext& ctx, const OrbitLayout& layout) {
    const analysis::Genome& genome = ctx.genome;
    const double R = layout.radius;
    for (int i = 0; i < 100; ++i) {
        const bool tenth = i % 10 == 0;
        // Percent of the file, not of the circle: in a 5000-byte file tick 10 marks offset 500,
        // wherever its region's arc puts that.
        const auto offset = saturating_cast<std::uint64_t>(static_cast<double>(genome.length) * i / 100.0);
        const double a = offset_angle(genome, layout, offset);
        const double length = tenth ? 0.03 : 0.012;
        stroke_ray(canvas, layout, a, R, R * (1.0 + length), 0.00045,
                   plain_paint(ctx.palette.ink, tenth ? 0.45f : 0.22f, layout.line_blend));
    }
}

}  // namespace quorbel::art::orbit
