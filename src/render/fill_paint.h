#pragma once
// The per-pixel paint source of a polygon fill: a callable from a pixel
// centre (x, y in pixels) to a colour and an alpha. The fill calls it once per
// covered pixel in its innermost loop, so it is a template parameter, never a
// type-erased function; it must not depend on the order of calls.
#include <concepts>

#include "render/rgb.h"

namespace quorbel::render {

struct PaintSample {
    Rgb rgb;
    float alpha = 1.0f;
};

template <class F>
concept FillPaint = requires(const F& paint, double x, double y) {
    { paint(x, y) } -> std::convertible_to<PaintSample>;
};

// The same colour and alpha at every pixel.
struct SolidPaint {
    Rgb rgb;
    float alpha = 1.0f;

    PaintSample operator()(double, double) const { return {rgb, alpha}; }
};

inline SolidPaint solid_paint(Rgb rgb, float alpha) { return {rgb, alpha}; }

}  // namespace quorbel::render
