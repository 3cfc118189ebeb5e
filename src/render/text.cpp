/*
 * Text becomes filled polygon edges in two steps. layout_line places the glyphs in line heights,
 * independent of the final size, and line_edges or circle_edges then scales and positions their
 * outlines in canvas units. The two drawing functions chain these steps and hand the whole line to
 * the fill as one edge list. Both steps take their scale from the face, so a layout has to be
 * turned into edges with the face it was made from.
 */
#include "render/text.h"

#include <cmath>

#include "common/utf8.h"
#include "render/fill.h"
#include "render/fill_paint.h"
#include "render/glyph_flatten.h"

namespace quorbel::render {
namespace {

// Font units to line heights: the difference in single precision, the
// division in double.
double line_height_scale(const FontFace& face) {
    // An ascender of 800 and a descender of -200 give a height of 1000 and a scale of 0.001.
    const float height = static_cast<float>(face.ascender()) - static_cast<float>(face.descender());
    return 1.0 / static_cast<double>(height);
}

void fill_text(Canvas& canvas, const std::vector<Edge>& edges, const Paint& paint) {
    fill_edges(canvas, edges, paint.blend, solid_paint(paint.rgb, paint.opacity), paint.grain);
}

}  // namespace

LineLayout layout_line(const FontFace& face, std::string_view text, double spacing) {
    const double v = line_height_scale(face);
    const std::u32string chars = decode_code_points(text);
    LineLayout layout;
    layout.glyphs.reserve(chars.size());
    double pen = 0.0;
    for (const char32_t c : chars) {
        const std::uint16_t glyph = face.glyph_index(c);
        // Kerning belongs to the pair of the previous glyph and this one, so the first glyph has
        // none. It moves the pen before the glyph is stored and so shows in x, not in the advance.
        if (!layout.glyphs.empty()) pen = pen + face.kerning(layout.glyphs.back().glyph, glyph) * v;
        const double advance = face.advance_units(glyph) * v;
        layout.glyphs.push_back({pen, advance, glyph});
        pen = pen + (advance + spacing);
    }
    // The loop adds spacing after the last glyph too, so one is taken off: two advances of 0.5
    // with spacing 0.1 leave the pen at 1.2 and the width at 1.1. Empty text would otherwise get a
    // width of -spacing.
    layout.width = layout.glyphs.empty() ? 0.0 : pen - spacing;
    return layout;
}

std::vector<Edge> line_edges(const FontFace& face, const LineLayout& layout, double x, double y, double size) {
    const double v = line_height_scale(face);
    std::vector<Edge> edges;
    std::vector<GlyphSegment> outline;
    for (const PlacedGlyph& g : layout.glyphs) {
        face.outline(g.glyph, outline);
        // A glyph without an outline adds no edges, but its advance is already part of the next
        // glyph's x.
        if (outline.empty()) continue;
        const double ox = g.x * size + x;
        append_glyph_edges(
            outline,
            [&](GlyphPoint p) {
                // Font y grows upwards and canvas y downwards, hence the subtraction.
                return Point{ox + static_cast<double>(p.x) * v * size, y - static_cast<double>(p.y) * v * size};
            },
            edges);
    }
    return edges;
}

std::vector<Edge> circle_edges(const FontFace& face, const LineLayout& layout, double cx, double cy, double radius,
                               double angle, double size) {
    const double v = line_height_scale(face);
    // Half the text's arc length, as an angle, before the centre angle.
    const double start = (layout.width * size * -0.5) / radius + angle;
    std::vector<Edge> edges;
    std::vector<GlyphSegment> outline;
    for (const PlacedGlyph& g : layout.glyphs) {
        const double h = g.advance * 0.5;
        // An arc of length s spans s / radius radians. With width 2, size 10, radius 20 and angle
        // 0, start is -0.5, and a first glyph of advance 1 is centred at 5 / 20 - 0.5 = -0.25.
        const double theta = (g.x + h) * size / radius + start;  // the glyph centre's angle
        const double cos_t = std::cos(theta);
        const double sin_t = std::sin(theta);
        const double px = cx + radius * cos_t;
        const double py = cy + radius * sin_t;
        face.outline(g.glyph, outline);
        if (outline.empty()) continue;
        // The glyph's baseline is the tangent at its centre, its up the
        // outward radius.
        append_glyph_edges(
            outline,
            [&](GlyphPoint p) {
                // Measured from the middle of the advance, because (px, py) is the glyph's centre
                // on the circle, not its origin.
                const double along = (static_cast<double>(p.x) * v - h) * size;
                const double up = static_cast<double>(p.y) * v * size;
                return Point{up * cos_t + (px - along * sin_t), up * sin_t + (py + along * cos_t)};
            },
            edges);
    }
    return edges;
}

double draw_text(Canvas& canvas, const FontFace& face, std::string_view text, double x, double y, double size,
                 double spacing, TextAlign align, const Paint& paint) {
    const LineLayout layout = layout_line(face, text, spacing);
    const double w = size * layout.width;
    double left = x;
    switch (align) {
        case TextAlign::Left: break;
        // With x = 100 and w = 40, centred text starts at 80 and right-aligned text at 60.
        case TextAlign::Center: left = x + w * -0.5; break;
        default: left = x - w; break;
    }
    fill_text(canvas, line_edges(face, layout, left, y, size), paint);
    return w;
}

void draw_text_on_circle(Canvas& canvas, const FontFace& face, std::string_view text, double cx, double cy,
                         double radius, double angle, double size, double spacing, const Paint& paint) {
    const LineLayout layout = layout_line(face, text, spacing);
    fill_text(canvas, circle_edges(face, layout, cx, cy, radius, angle, size), paint);
}

}  // namespace quorbel::render
