#pragma once
// The small marks every Orbit layer is made of, with widths in units: the
// stroke primitive takes its half-widths in pixels, so they are scaled here.
#include <span>

#include "art/orbit/layout.h"
#include "render/canvas.h"
#include "render/point.h"
#include "render/rgb.h"

namespace quorbel::art::orbit {

// Every Orbit paint is without grain.
inline render::Paint plain_paint(render::Rgb rgb, float opacity, render::BlendMode blend) {
    return {rgb, opacity, 0.0f, blend};
}

void stroke_units(render::Canvas& canvas, std::span<const render::Point> points, double half_width,
                  const render::Paint& paint);

// A straight stroke along the ray at angle a, from radius r0 to r1.
void stroke_ray(render::Canvas& canvas, const OrbitLayout& layout, double a, double r0, double r1, double half_width,
                const render::Paint& paint);

}  // namespace quorbel::art::orbit
