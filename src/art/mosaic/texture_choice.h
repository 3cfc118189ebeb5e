#pragma once
// Which texture tells what kind of bytes a tile holds.
#include <cstdint>

#include "analysis/genome.h"
#include "art/mosaic/tile_stats.h"
#include "art/rng.h"

namespace quorbel::art::mosaic {

enum class Texture : std::uint8_t {
    TextLines,     // mostly printable bytes
    Speckles,      // random-looking data
    Hatching,      // code
    CornerArcs,    // resources, overlays and compressed data
    SolidOverlay,  // quiet data, and some code
    DotGrid,       // the rest
};

// The first rule that holds, in order: text, then randomness, then the
// region's kind. A code tile draws one stream value (a few of them stay
// solid); no other tile draws any.
Texture choose_texture(const TileStats& s, analysis::RegionKind kind, ArtRng& stream);

}  // namespace quorbel::art::mosaic
