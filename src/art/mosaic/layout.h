#pragma once
// The Mosaic tiling: a byte range and a rectangle are cut together, first
// along region boundaries and then, inside one region, where the content
// changes most, so that every tile's area follows the bytes it stands for.
// A pure function of the genome and the rectangle; nothing random.
#include <cstdint>
#include <vector>

#include "analysis/genome.h"

namespace quorbel::art::mosaic {

struct MosaicTile {
    double x0 = 0;  // the rectangle in units, as cut (no inset)
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    std::uint64_t start = 0;   // first file offset of the tile's bytes
    std::uint64_t end = 0;     // one past the last
    std::uint64_t region = 0;  // the region holding start
};

struct TileRect {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
};

// Appends the leaves of [start, end) over `rect` to `tiles`, in file order;
// together they cover the rectangle without gaps or overlaps.
void layout_tiles(const analysis::Genome& genome, std::uint64_t start, std::uint64_t end, TileRect rect,
                  std::uint32_t depth, std::vector<MosaicTile>& tiles);

}  // namespace quorbel::art::mosaic
