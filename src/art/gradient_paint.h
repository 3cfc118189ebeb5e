#pragma once
// The vertical two-colour gradient of the content background (and of
// Strata's shapes): c0 at y0, c1 at y1, eased by t squared.
#include <algorithm>

#include "render/fill_paint.h"

namespace quorbel::art {

struct GradientPaint {
    double scale = 1;
    double y0 = 0;
    double y1 = 1;
    render::Rgb c0;
    render::Rgb c1;

    render::PaintSample operator()(double, double y) const {
        const float t = static_cast<float>(std::clamp((y / scale - y0) / (y1 - y0), 0.0, 1.0));
        const float e = t * t;
        return {{c0.r + (c1.r - c0.r) * e, c0.g + (c1.g - c0.g) * e, c0.b + (c1.b - c0.b) * e}, 1.0f};
    }
};

inline GradientPaint gradient_paint(double scale, double y0, double y1, render::Rgb c0, render::Rgb c1) {
    return {scale, y0, y1, c0, c1};
}

}  // namespace quorbel::art
