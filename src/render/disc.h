#pragma once
// Filled discs and rings, measured from pixel centres with one pixel of
// anti-aliasing at each circle. Marks below a pixel are not dropped: a tiny
// disc becomes a splat carrying its area as opacity, and a ring thinner than
// a pixel is drawn one pixel wide carrying its width.
#include "render/canvas.h"

namespace quorbel::render {

// Centre and radius in units.
void fill_disc(Canvas& canvas, double cx, double cy, double r, Paint paint);

// Centre and radii in units; an inner radius of 0 or less is a disc.
void fill_ring(Canvas& canvas, double cx, double cy, double r_inner, double r_outer, Paint paint);

// Centre and radii in pixels; an inner radius of 0 or less draws a disc.
void raster_annulus(Canvas& canvas, double cx, double cy, double r_inner, double r_outer,
                    const Paint& paint);

}  // namespace quorbel::render
