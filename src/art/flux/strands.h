#pragma once
// A kept strand as it is drawn: its points, width and colour, the thin
// ribbon lines that run along the wide ones, and the paints of the drawing.
#include <cstdint>
#include <vector>

#include "art/palette.h"
#include "render/canvas.h"
#include "render/point.h"

namespace quorbel::art::flux {

struct FluxStroke {
    std::vector<render::Point> points;
    double width = 0;  // units
    Rgb rgb;
};

// Each point moved by `offset` along the unit normal of the chord between
// its neighbours (one-sided at the ends); a zero chord leaves it in place.
// A positive offset moves a strand running toward +x downward.
std::vector<render::Point> offset_polyline(const std::vector<render::Point>& points, double offset);

// How many ribbon lines run along a stroke: none for strokes up to 0.0075
// wide or of fewer than 4 points, 3 above 0.016, else 2.
std::uint64_t ribbon_count(const FluxStroke& stroke);

// The offset of ribbon line l of m, spread over 62 % of the width.
double ribbon_offset(std::uint64_t l, std::uint64_t m, double width);

// The colour of ribbon line l: darker on even lines, lighter on odd ones.
Rgb ribbon_color(Rgb stroke_rgb, std::uint64_t l);

// The extra width of the outline under a first-pass stroke.
double outline_extra(double width);

// The paints of the drawing.
struct FluxPaints {
    render::Paint outline;
    render::BlendMode main_blend = render::BlendMode::Normal;
};

FluxPaints flux_paints(const Palette& palette);

render::Paint main_paint(Rgb rgb, render::BlendMode blend);
render::Paint ribbon_paint(Rgb rgb);

// Half-width in pixels of a ribbon line along a stroke of `width` units.
double ribbon_half_width(double width, double scale);

}  // namespace quorbel::art::flux
