#pragma once
// The one recipe by which the styles derive a shade from a palette colour:
// through Oklab to lightness, chroma and hue, chroma scaled, lightness
// offset and clamped, yellows lifted, and back to sRGB.
#include "render/rgb.h"

namespace quorbel::art {

render::Rgb shift_color(render::Rgb base, double chroma_factor, double lightness_offset);

}  // namespace quorbel::art
