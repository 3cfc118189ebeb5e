#include "art/orbit/sections.h"

#include <cmath>

#include "common/saturate.h"
#include "render/arc_band.h"
#include "render/fill.h"

namespace quorbel::art::orbit {

void paint_section_arcs(render::Canvas& canvas, const StyleContext& ctx, const OrbitLayout& layout) {
    const analysis::Genome& genome = ctx.genome;
    const double R = layout.radius;
    for (std::uint64_t i = 0; i < genome.regions.size(); ++i) {
        const Arc& arc = layout.arcs[i];
        const render::Rgb colour = region_color(ctx.palette, genome.regions[i].kind, i);
        // About one point per hundredth of a radian keeps the long arcs round;
        // an arc is shorter than a turn, so the count stays small.
        const std::uint64_t steps = saturating_cast<std::uint64_t>(std::ceil((arc.end - arc.start) / 0.01)) + 2;
        const std::vector<render::Point> ring[1] = {
            render::arc_band(layout.centre.x, layout.centre.y, 0.6 * R, 0.618 * R, arc.start, arc.end, steps)};
        render::fill_rings(canvas, ring, layout.fill_blend, render::solid_paint(colour, 0.95f), 0.0f);
    }
}

}  // namespace quorbel::art::orbit
