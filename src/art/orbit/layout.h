#pragma once
// The circle every Orbit layer draws on: its centre and radius inside the
// content rectangle, one arc of angles per region, and the two blend modes
// that make the marks glow on dark palettes and darken on light ones.
//
// Angles are radians, 0 along +x and growing toward +y, so increasing angle
// runs clockwise on the picture and -pi/2 points straight up.
#include <cstdint>
#include <vector>

#include "analysis/genome.h"
#include "art/content_rect.h"
#include "art/palette.h"
#include "render/canvas.h"
#include "render/point.h"

namespace quorbel::art::orbit {

struct Arc {
    double start = 0;
    double end = 0;
};

struct OrbitLayout {
    render::Point centre;
    double radius = 0;      // R: the scale of every ring
    std::vector<Arc> arcs;  // one per region, in region order
    render::BlendMode line_blend = render::BlendMode::Multiply;
    render::BlendMode fill_blend = render::BlendMode::Normal;
};

// Clockwise from the top, each region's span following size^0.85 with a
// floor of 1.1 degrees, half a degree between neighbours.
std::vector<Arc> layout_arcs(const std::vector<analysis::Region>& regions);

OrbitLayout orbit_layout(const analysis::Genome& genome, const Palette& palette, const ContentRect& rect);

// The angle of a file offset: linear within the arc of the region holding it;
// past a region's end it stays at the end of its arc.
double offset_angle(const analysis::Genome& genome, const OrbitLayout& layout, std::uint64_t offset);

// centre + r·(cos a, sin a).
render::Point polar(const OrbitLayout& layout, double r, double a);

// Degrees to radians, the one conversion every angle constant goes through.
constexpr double degrees(double d) { return d * (3.14159265358979323846 / 180.0); }

}  // namespace quorbel::art::orbit
