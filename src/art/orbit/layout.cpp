/*
 * Turns region sizes into arcs of the circle, and file offsets into angles on it. orbit_layout
 * fits the circle into the content rectangle, has layout_arcs divide it and picks the blend modes.
 * offset_angle and polar then only read that layout, which must come from the same genome.
 */
#include "art/orbit/layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorbel::art::orbit {

using std::numbers::pi;

std::vector<Arc> layout_arcs(const std::vector<analysis::Region>& regions) {
    const double n = static_cast<double>(regions.size());
    std::vector<double> spans;
    spans.reserve(regions.size());
    double total_weight = 0.0;
    for (const analysis::Region& r : regions) {
        spans.push_back(std::pow(static_cast<double>(r.size), 0.85));
        total_weight += spans.back();
    }
    // Up to 180 regions the gap is half a degree; beyond that it shrinks, so the gaps together
    // take at most a quarter of the circle.
    const double gap = std::min(pi / 2.0 / n, pi / 360.0);
    const double room = 2.0 * pi - n * gap;
    // Capped at half an even share, so raised spans cannot use up the room.
    const double floor = std::min(room / n * 0.5, degrees(1.1));
    double sum = 0.0;
    for (double& span : spans) {
        const double share = room * span / total_weight;
        // When every region is empty the weights sum to 0, the quotient is
        // not a number and every region gets the floor.
        span = share > floor ? share : floor;
        sum += span;
    }
    std::vector<Arc> arcs;
    arcs.reserve(spans.size());
    double a = gap / 2.0 - pi / 2.0;
    for (double span : spans) {
        // Raising small spans pushes the sum past the room; this scales all of them back so that
        // the arcs and gaps close the circle exactly.
        span = span * (room / sum);
        arcs.push_back({a, a + span});
        a = a + span + gap;
    }
    return arcs;
}

OrbitLayout orbit_layout(const analysis::Genome& genome, const Palette& palette, const ContentRect& rect) {
    OrbitLayout layout;
    layout.centre = {(rect.x0 + rect.x1) / 2.0, (rect.y0 + rect.y1) / 2.0};
    // The planets need room outside the circle.
    const double factor = genome.libraries.empty() ? 0.455 : 0.42;
    layout.radius = std::min(rect.x1 - rect.x0, rect.y1 - rect.y0) * factor;
    layout.arcs = layout_arcs(genome.regions);
    layout.line_blend = palette.dark ? render::BlendMode::Screen : render::BlendMode::Multiply;
    layout.fill_blend = palette.dark ? render::BlendMode::Screen : render::BlendMode::Normal;
    return layout;
}

double offset_angle(const analysis::Genome& genome, const OrbitLayout& layout, std::uint64_t offset) {
    const std::uint64_t i = analysis::region_at(genome, offset);
    const analysis::Region& region = genome.regions[i];
    const Arc& arc = layout.arcs[i];
    const double d = offset < region.offset ? 0.0 : static_cast<double>(offset - region.offset);
    // An empty region divides by 1 instead of 0.
    const double f = std::min(1.0, d / static_cast<double>(std::max<std::uint64_t>(region.size, 1)));
    return arc.start + (arc.end - arc.start) * f;
}

render::Point polar(const OrbitLayout& layout, double r, double a) {
    return {layout.centre.x + r * std::cos(a), layout.centre.y + r * std::sin(a)};
}

}  // namespace quorbel::art::orbit
