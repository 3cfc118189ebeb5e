/*
 * Takes a colour apart into Oklab lightness, chroma and hue in degrees, changes the first two and
 * rebuilds it. The lift works on the clamped lightness and the already scaled chroma.
 */
#include "art/color_shift.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "art/palette.h"

namespace quorbel::art {

render::Rgb shift_color(render::Rgb base, double chroma_factor, double lightness_offset) {
    const Oklab lab = rgb_to_oklab(base);
    const double chroma = std::sqrt(lab.a * lab.a + lab.b * lab.b) * chroma_factor;
    const double hue = std::atan2(lab.b, lab.a) * 180.0 / std::numbers::pi;
    const double lightness = std::clamp(lab.L + lightness_offset, 0.0, 1.0);
    return oklch_to_rgb(lift_lightness(lightness, chroma, hue), chroma, hue);
}

}  // namespace quorbel::art
