#pragma once
// A mark smaller than a pixel, drawn as a coverage of 1 spread bilinearly
// over the four pixels whose centres surround it: four blends in place of a
// rasterised shape.
#include "render/canvas.h"
#include "render/row_band.h"

namespace quorbel::render {

// x, y in pixels; pixels off the canvas are skipped.
void splat_point(Canvas& canvas, double x, double y, const Paint& paint);

namespace detail {

// splat_point limited to the pixels of `rows`.
void splat_point_rows(Canvas& canvas, double x, double y, const Paint& paint, RowBand rows);

}  // namespace detail

}  // namespace quorbel::render
