#pragma once
// The two per-pixel paints of Strata's shapes. Both depend on the pixel's
// height alone: the disc shades from top to bottom, and a ridge's colour is
// strongest at its crest and fades out toward its baseline.
#include <algorithm>

#include "render/fill_paint.h"

namespace quorbel::art::strata {

// top at the disc's highest point to bottom at its lowest, alpha 0.92.
struct DiscGradientPaint {
    double scale = 1.0;
    double cy = 0.0;  // disc centre, units
    double r = 1.0;   // disc radius, units
    render::Rgb top;
    render::Rgb bottom;

    render::PaintSample operator()(double, double y) const {
        const float t = static_cast<float>(std::clamp((y / scale - (cy - r)) / (2.0 * r), 0.0, 1.0));
        return {{top.r + t * (bottom.r - top.r), top.g + t * (bottom.g - top.g), top.b + t * (bottom.b - top.b)},
                0.92f};
    }
};

inline DiscGradientPaint disc_gradient_paint(double scale, double cy, double r, render::Rgb top, render::Rgb bottom) {
    return {scale, cy, r, top, bottom};
}

// One colour whose alpha falls as (1 - t)^2 from the ridge's top (t = 0)
// to its baseline (t = 1).
struct RidgeFadePaint {
    double scale = 1.0;
    double top = 0.0;     // units
    double height = 1.0;  // units
    render::Rgb rgb;
    float alpha = 1.0f;

    render::PaintSample operator()(double, double y) const {
        const float t = static_cast<float>(std::clamp((y / scale - top) / height, 0.0, 1.0));
        const float fade = 1.0f - t;
        return {rgb, alpha * (fade * fade)};
    }
};

inline RidgeFadePaint ridge_fade_paint(double scale, double top, double height, render::Rgb rgb, float alpha) {
    return {scale, top, height, rgb, alpha};
}

}  // namespace quorbel::art::strata
