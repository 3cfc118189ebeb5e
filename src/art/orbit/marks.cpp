/*
 * Converts half-widths from units to pixels with canvas.scale in one place; stroke_ray goes
 * through stroke_units, so it must be given units too.
 */
#include "art/orbit/marks.h"

#include "render/stroke.h"

namespace quorbel::art::orbit {

void stroke_units(render::Canvas& canvas, std::span<const render::Point> points, double half_width,
                  const render::Paint& paint) {
    render::stroke_polyline(canvas, points, render::constant_half_width(half_width * canvas.scale), paint);
}

void stroke_ray(render::Canvas& canvas, const OrbitLayout& layout, double a, double r0, double r1, double half_width,
                const render::Paint& paint) {
    // polar yields units, as stroke_units expects.
    const render::Point ends[2] = {polar(layout, r0, a), polar(layout, r1, a)};
    stroke_units(canvas, ends, half_width, paint);
}

}  // namespace quorbel::art::orbit
