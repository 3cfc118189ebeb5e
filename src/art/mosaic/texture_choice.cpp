/*
 * Judges a tile by its averaged bytes before its region kind, so a mostly printable tile in a code
 * region still shows text lines.
 */
#include "art/mosaic/texture_choice.h"

namespace quorbel::art::mosaic {

using analysis::RegionKind;

Texture choose_texture(const TileStats& s, RegionKind kind, ArtRng& stream) {
    if (s.printable_share > 0.55) return Texture::TextLines;
    if (s.entropy > 0.9) return Texture::Speckles;
    switch (kind) {
        case RegionKind::Code: return stream.next_f64() < 0.16 ? Texture::SolidOverlay : Texture::Hatching;
        case RegionKind::Resources:
        case RegionKind::Overlay:
        case RegionKind::Compressed: return Texture::CornerArcs;
        // Entropy 0.3 gives a solid tile, 0.6 a grid.
        default: return s.entropy < 0.48 ? Texture::SolidOverlay : Texture::DotGrid;
    }
}

}  // namespace quorbel::art::mosaic
