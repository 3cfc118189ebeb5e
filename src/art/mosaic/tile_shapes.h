#pragma once
// The marks every Mosaic tile is built from, in units: dots, strokes of a
// constant half-width and solid rectangles, with grain 0 unless given.
#include <span>

#include "art/mosaic/layout.h"
#include "render/canvas.h"
#include "render/point.h"

namespace quorbel::art::mosaic {

// A disc of radius r (a splat when under half a pixel).
void draw_dot(render::Canvas& canvas, double x, double y, double r, const render::Paint& paint);

// A polyline of half-width k units (under half a pixel: one pixel wide with
// the opacity scaled by its width).
void draw_stroke(render::Canvas& canvas, std::span<const render::Point> points, double k, const render::Paint& paint);

// The rectangle, corners clockwise from the top-left, filled with one colour.
void fill_rect(render::Canvas& canvas, const TileRect& r, render::Rgb colour, float alpha, render::BlendMode blend,
               float grain);

// The rectangle's closed outline, clockwise from the top-left.
void outline_rect(render::Canvas& canvas, const TileRect& r, double k, const render::Paint& paint);

// Dots every 0.0062 units along the rectangle's border, clockwise from the
// top-left corner: how a zero-filled stretch of the file shows.
void dotted_frame(render::Canvas& canvas, const TileRect& r, render::Rgb colour);

}  // namespace quorbel::art::mosaic
