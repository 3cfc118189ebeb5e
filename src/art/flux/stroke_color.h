#pragma once
// The colour of a strand: its region's palette colour, pulled toward an
// accent where the bytes under its seed read as text or as noise, and
// lightened by bright bytes.
#include <cstdint>
#include <span>

#include "analysis/genome.h"
#include "art/flux/hilbert_grid.h"
#include "art/palette.h"
#include "art/rng.h"

namespace quorbel::art::flux {

// Draws one value of the stream (a lightness step within +-0.035).
Rgb flux_stroke_color(std::span<const analysis::Region> regions, const Palette& palette, std::uint64_t region,
                      const HilbertCell& cell, ArtRng& stream);

}  // namespace quorbel::art::flux
