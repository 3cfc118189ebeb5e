#pragma once
// A rectangle with exact area coverage: each pixel it touches is blended
// once with the part of its area that the rectangle covers, so a pixel cut
// by its side keeps what lies under it in proportion.
#include "render/canvas.h"
#include "render/row_band.h"

namespace quorbel::render {

// Corners in units, in any order; clipped to the canvas.
void fill_rect_exact(Canvas& canvas, double xa, double ya, double xb, double yb, const Paint& paint);

namespace detail {

// fill_rect_exact limited to the pixels of `rows`.
void fill_rect_exact_rows(Canvas& canvas, double xa, double ya, double xb, double yb, const Paint& paint, RowBand rows);

}  // namespace detail

}  // namespace quorbel::render
