#pragma once
// Lines of text in the stored faces, on a straight baseline or around a
// circle. A whole line's glyph outlines are flattened into edges and filled
// at once, so text gets the polygon fill's exact coverage, blend modes and
// grain, with no hinting, shaping or glyph cache.
//
// Geometry: `size` is the line height in units, from the face's descender to
// its ascender; a font point (px, py) lands px·size/(ascender - descender)
// right of its glyph's origin and py·size/(ascender - descender) above the
// baseline. Layout lengths and letter spacing are in line heights.
#include <cstdint>
#include <string_view>
#include <vector>

#include "render/canvas.h"
#include "render/edge.h"
#include "render/font.h"

namespace quorbel::render {

// Any value other than Left and Center acts as Right.
enum class TextAlign : std::uint8_t { Left = 0, Center = 1, Right = 2 };

struct PlacedGlyph {
    double x = 0.0;        // pen position of the glyph's origin, line heights
    double advance = 0.0;  // line heights
    std::uint16_t glyph = 0;
};

struct LineLayout {
    std::vector<PlacedGlyph> glyphs;  // one per character, in order
    double width = 0.0;               // advances and inner spacing, line heights
};

// Lays out UTF-8 text (invalid bytes read as U+FFFD): kerning and advances
// from the face, `spacing` line heights between characters but not after
// the last.
LineLayout layout_line(const FontFace& face, std::string_view text, double spacing);

// Draws a line with its baseline at y (units), aligned on x, and returns
// its width in units (size x layout width). The paint's colour at its
// opacity is the fill colour; its blend and grain go to the fill.
double draw_text(Canvas& canvas, const FontFace& face, std::string_view text, double x, double y, double size,
                 double spacing, TextAlign align, const Paint& paint);

// Draws a line whose baseline follows the circle of `radius` around
// (cx, cy), centred on `angle` (radians), glyphs upright to the circle with
// their tops outward, running towards increasing angle (clockwise on the
// canvas).
void draw_text_on_circle(Canvas& canvas, const FontFace& face, std::string_view text, double cx, double cy,
                         double radius, double angle, double size, double spacing, const Paint& paint);

// The edges the two drawing operations fill (units): a laid-out line with
// its first pen position at x, or around a circle as above.
std::vector<Edge> line_edges(const FontFace& face, const LineLayout& layout, double x, double y, double size);
std::vector<Edge> circle_edges(const FontFace& face, const LineLayout& layout, double cx, double cy, double radius,
                               double angle, double size);

}  // namespace quorbel::render
