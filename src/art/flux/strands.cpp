/*
 * Works out how a traced strand is drawn: lines shifted sideways from its points, widths derived
 * from its own, and paints chosen by the palette. ribbon_count supplies the m for ribbon_offset,
 * where l runs from 0 to m - 1, and offset_polyline can turn such an offset into points.
 */
#include "art/flux/strands.h"

#include <algorithm>
#include <cmath>

#include "art/color_shift.h"

namespace quorbel::art::flux {

std::vector<render::Point> offset_polyline(const std::vector<render::Point>& points, double offset) {
    const std::size_t n = points.size();
    std::vector<render::Point> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const render::Point& prev = points[i == 0 ? 0 : i - 1];
        const render::Point& next = points[std::min(i + 1, n - 1)];
        const double dx = next.x - prev.x;
        const double dy = next.y - prev.y;
        // The floor prevents a division by zero when the neighbours coincide.
        const double len = std::max(std::sqrt(dx * dx + dy * dy), 1e-9);
        const render::Point& p = points[i];
        out.push_back({p.x - (dy / len) * offset, p.y + (dx / len) * offset});
    }
    return out;
}

std::uint64_t ribbon_count(const FluxStroke& stroke) {
    if (!(stroke.width > 0.0075) || stroke.points.size() < 4) return 0;
    return stroke.width > 0.016 ? 3 : 2;
}

double ribbon_offset(std::uint64_t l, std::uint64_t m, double width) {
    // Two lines at width 0.01 sit at -0.00155 and 0.00155, evenly about the strand's centre.
    return ((static_cast<double>(l) + 0.5) / static_cast<double>(m) - 0.5) * width * 0.62;
}

Rgb ribbon_color(Rgb stroke_rgb, std::uint64_t l) { return shift_color(stroke_rgb, 1.05, l % 2 == 0 ? -0.07 : 0.06); }

// Doubled to cover both sides: width 0.01 gives 0.0016 per side and 0.0032 in all.
double outline_extra(double width) { return 2.0 * std::min(0.0022, std::max(0.0007, 0.16 * width)); }

FluxPaints flux_paints(const Palette& palette) {
    FluxPaints paints;
    if (palette.dark) {
        paints.outline = {shift_color(palette.background, 1.0, -0.06), 0.9f, 0.0f, render::BlendMode::Normal};
        // Screen blending never darkens what lies beneath.
        paints.main_blend = render::BlendMode::Screen;
    } else {
        paints.outline = {palette.ink, 0.85f, 0.0f, render::BlendMode::Normal};
        paints.main_blend = render::BlendMode::Normal;
    }
    return paints;
}

render::Paint main_paint(Rgb rgb, render::BlendMode blend) { return {rgb, 1.0f, 0.12f, blend}; }

render::Paint ribbon_paint(Rgb rgb) { return {rgb, 0.35f, 0.30f, render::BlendMode::Normal}; }

// Up to a width of about 0.0086 the floor of 0.0006 applies; the 0.5 halves the full line width.
double ribbon_half_width(double width, double scale) { return std::max(0.07 * width, 0.0006) * 0.5 * scale; }

}  // namespace quorbel::art::flux
