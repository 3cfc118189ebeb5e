#pragma once
// Deriving a tile's texture and text colours from a palette colour: a step
// in Oklch lightness and a scaled chroma, keeping the hue.
#include "render/rgb.h"

namespace quorbel::art::mosaic {

// The colour with its chroma times `chroma_factor` and its lightness moved
// by `lightness_offset` (clamped to 0..1, then lifted where it is yellow).
render::Rgb shift_colour(render::Rgb colour, double chroma_factor, double lightness_offset);

}  // namespace quorbel::art::mosaic
