/*
 * Turns recurring byte sequences into pairs of tiles and draws each pair as a line with a ring at
 * both ends. The links hold indices, not tiles, so drawing needs the same tile list, in the same
 * order, that the search was given.
 */
#include "art/mosaic/links.h"

#include <algorithm>
#include <array>
#include <optional>

#include "art/mosaic/tile_shapes.h"
#include "render/disc.h"

namespace quorbel::art::mosaic {

namespace {

using render::Point;

// The tile holding the offset. The tiles partition the file in order, so
// the first tile holding it is the only one, found by its start.
std::optional<std::size_t> tile_holding(std::span<const MosaicTile> tiles, std::uint64_t offset) {
    // Finds the first tile starting after the offset; the one before it is the candidate. With
    // starts 0, 100 and 250, offset 100 lands on the third tile and so picks the second.
    const auto after = std::upper_bound(tiles.begin(), tiles.end(), offset,
                                        [](std::uint64_t o, const MosaicTile& t) { return o < t.start; });
    // Also covers an empty tile list.
    if (after == tiles.begin()) return std::nullopt;
    const MosaicTile& tile = *(after - 1);
    if (offset >= tile.end) return std::nullopt;
    return static_cast<std::size_t>(after - tiles.begin()) - 1;
}

Point centre(const MosaicTile& t) { return {(t.x0 + t.x1) / 2.0, (t.y0 + t.y1) / 2.0}; }

}  // namespace

std::vector<TileLink> find_links(std::span<const MosaicTile> tiles, std::span<const analysis::RepeatRun> repeats) {
    std::vector<TileLink> links;
    // The count is capped at the size because taking more than a span holds is undefined.
    for (const analysis::RepeatRun& run : repeats.first(std::min(repeats.size(), LINK_CANDIDATES))) {
        const std::optional<std::size_t> a = tile_holding(tiles, run.source);
        const std::optional<std::size_t> b = tile_holding(tiles, run.offset);
        if (!a || !b || *a == *b) continue;
        const TileLink link{*a, *b};
        // Pairs are ordered, so 2 to 5 and 5 to 2 count as two links. The linear search stays
        // short because of the cap on links.
        if (std::find(links.begin(), links.end(), link) != links.end()) continue;
        if (links.size() == MAX_LINKS) break;
        links.push_back(link);
    }
    return links;
}

void draw_links(render::Canvas& canvas, std::span<const MosaicTile> tiles, std::span<const TileLink> links,
                const Palette& palette) {
    using render::BlendMode;
    const render::Paint line{palette.ink, 0.38f, 0.0f, BlendMode::Normal};
    const render::Paint hole{palette.background, 1.0f, 0.0f, BlendMode::Normal};
    const render::Paint ring{palette.ink, 0.85f, 0.0f, BlendMode::Normal};
    for (const TileLink& link : links) {
        const std::array<Point, 2> ends = {centre(tiles[link.from]), centre(tiles[link.to])};
        draw_stroke(canvas, ends, 0.0005, line);
        for (const Point& p : ends) {
            // Drawn after the line, so that the background colour hides the line's end inside the
            // ring.
            draw_dot(canvas, p.x, p.y, 0.0042, hole);
            render::fill_ring(canvas, p.x, p.y, 0.0026, 0.0042, ring);
        }
    }
}

}  // namespace quorbel::art::mosaic
