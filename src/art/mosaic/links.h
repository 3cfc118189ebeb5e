#pragma once
// Thin links between tiles that share a recurring byte sequence: the places
// where the file repeats itself.
#include <cstddef>
#include <span>
#include <vector>

#include "analysis/genome.h"
#include "art/mosaic/layout.h"
#include "art/palette.h"
#include "render/canvas.h"

namespace quorbel::art::mosaic {

// Only this many of the longest recurring sequences are looked at...
inline constexpr std::size_t LINK_CANDIDATES = 400;
// ...and at most this many distinct tile pairs are linked.
inline constexpr std::size_t MAX_LINKS = 36;

// Indices into the tile list of the earlier copy's tile and the repeat's.
struct TileLink {
    std::size_t from = 0;
    std::size_t to = 0;

    friend bool operator==(const TileLink&, const TileLink&) = default;
};

// The distinct ordered tile pairs of the first recurring sequences, in the
// order found; a sequence whose copies share a tile, or lie outside every
// tile, links nothing. `tiles` is the layout: in file order, without gaps.
std::vector<TileLink> find_links(std::span<const MosaicTile> tiles, std::span<const analysis::RepeatRun> repeats);

// Each link as a line between the tiles' centres with a small ring at each
// end.
void draw_links(render::Canvas& canvas, std::span<const MosaicTile> tiles, std::span<const TileLink> links,
                const Palette& palette);

}  // namespace quorbel::art::mosaic
