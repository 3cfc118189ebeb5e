#pragma once
// Filled discs and rings, measured from pixel centres with one pixel of
// anti-aliasing at each circle. Marks below a pixel are not dropped: a tiny
// disc becomes a splat carrying its area as opacity, and a ring thinner than
// a pixel is drawn one pixel wide carrying its width.
#include <span>

#include "render/canvas.h"
#include "render/row_band.h"

namespace quorbel::render {

// Centre and radius in units.
void fill_disc(Canvas& canvas, double cx, double cy, double r, Paint paint);

// Centre and radii in units; an inner radius of 0 or less is a disc.
void fill_ring(Canvas& canvas, double cx, double cy, double r_inner, double r_outer, Paint paint);

// Centre and radii in pixels; an inner radius of 0 or less draws a disc.
void raster_annulus(Canvas& canvas, double cx, double cy, double r_inner, double r_outer, const Paint& paint);

namespace detail {

// fill_disc from its centre and radius in pixels, limited to `rows`: each
// pixel of the rows gets the bits the whole disc gives it.
void fill_disc_rows(Canvas& canvas, double cx, double cy, double r, Paint paint, RowBand rows);

// fill_disc_rows for every radius in order around one centre (pixels): the
// bits of the discs drawn one after the other. A halo of translucent discs
// drawn one at a time is tens of millions of pixel visits per disc at print
// size; with radii that never shrink, a paint without grain and the Normal
// blend, every pixel here takes its blends from all the discs in one visit,
// in the same order.
void fill_concentric_discs_rows(Canvas& canvas, double cx, double cy, std::span<const double> radii, const Paint& paint,
                                RowBand rows);

}  // namespace detail

}  // namespace quorbel::render
