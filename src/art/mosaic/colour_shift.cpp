/*
 * Takes a colour through Oklab into chroma and hue, adjusts it there and converts it back.
 */
#include "art/mosaic/colour_shift.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "art/palette.h"

namespace quorbel::art::mosaic {

render::Rgb shift_colour(render::Rgb colour, double chroma_factor, double lightness_offset) {
    const Oklab lab = rgb_to_oklab(colour);
    const double C = std::sqrt(lab.a * lab.a + lab.b * lab.b) * chroma_factor;
    // atan2 divides nothing itself, so a grey still gets a finite hue.
    const double h = std::atan2(lab.b, lab.a) * 180.0 / std::numbers::pi;
    const double L = std::clamp(lab.L + lightness_offset, 0.0, 1.0);
    return oklch_to_rgb(lift_lightness(L, C, h), C, h);
}

}  // namespace quorbel::art::mosaic
