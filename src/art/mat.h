#pragma once
// The gallery mat: its colour, and the four strips that frame the content
// rectangle once the style and the bloom are done.
#include "art/content_rect.h"
#include "art/palette.h"
#include "render/canvas.h"

namespace quorbel::art {

// Background of a framed canvas and colour of the mat strips.
inline const Rgb MAT_COLOR = oklch_to_rgb(0.958, 0.011, 85);

// Paints a rectangle (units, corners in any order) with exact area
// coverage: each touched pixel is blended once with the part of its area
// that the rectangle covers.
void fill_rect_exact(render::Canvas& canvas, double xa, double ya, double xb, double yb,
                     const render::Paint& paint);

// The top, bottom, left and right strips around `rect` in MAT_COLOR, so
// that a pixel cut by the content's edge keeps its content in proportion.
void paint_mat_strips(render::Canvas& canvas, const ContentRect& rect);

}  // namespace quorbel::art
