#pragma once
// A fixed colour whose alpha fades with the distance from a centre, from
// full at r0 to 45 % at r1: the entropy bars thin out toward their tips.
#include <algorithm>
#include <cmath>

#include "render/fill_paint.h"

namespace quorbel::art::orbit {

struct RadialFadePaint {
    render::Rgb rgb;
    double scale = 1;  // pixels per unit
    double cx = 0;     // units
    double cy = 0;
    double r0 = 0;
    double r1 = 1;
    float alpha = 1;

    render::PaintSample operator()(double x, double y) const {
        const double dx = x / scale - cx;
        const double dy = y / scale - cy;
        const double d = std::sqrt(dx * dx + dy * dy);
        const float t = static_cast<float>(std::clamp((d - r0) / (r1 - r0), 0.0, 1.0));
        return {rgb, (1.0f - 0.55f * t) * alpha};
    }
};

inline RadialFadePaint radial_fade_paint(render::Rgb rgb, double scale, double cx, double cy, double r0, double r1,
                                         float alpha) {
    return {rgb, scale, cx, cy, r0, r1, alpha};
}

}  // namespace quorbel::art::orbit
