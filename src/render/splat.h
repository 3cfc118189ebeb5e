#pragma once
// A mark smaller than a pixel, drawn as a coverage of 1 spread bilinearly
// over the four pixels whose centres surround it: four blends in place of a
// rasterised shape.
#include "render/canvas.h"

namespace quorbel::render {

// x, y in pixels; pixels off the canvas are skipped.
void splat_point(Canvas& canvas, double x, double y, const Paint& paint);

}  // namespace quorbel::render
