/*
 * Checks how a file's bytes become mosaic tiles, and how window statistics are summed up for a
 * byte range. Most layouts run from hand-built genomes whose windows and regions are chosen so
 * that one rule decides the outcome, and their tiles are compared with exact counts, edges or
 * widths. A shared checker confirms that tiles follow file order and fill the rectangle. Starting
 * depth is an input, which lets a test reach the depth limits without a deep recursion.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "art/mosaic/layout.h"
#include "art/mosaic/mosaic_fixture.h"
#include "art/mosaic/tile_stats.h"

namespace quorbel::art::mosaic {
namespace {

using analysis::Genome;
using analysis::RegionKind;
using testing::alternating_windows;
using testing::analysed_mix;
using testing::make_genome;
using testing::uniform_windows;
using testing::window;

// Lays out the whole file from byte 0 to its length, which is the range expect_tiling assumes.
std::vector<MosaicTile> tiles_of(const Genome& g, TileRect area, std::uint32_t depth = 0) {
    std::vector<MosaicTile> tiles;
    layout_tiles(g, 0, g.length, area, depth, tiles);
    return tiles;
}

double area_of(double x0, double y0, double x1, double y1) { return (x1 - x0) * (y1 - y0); }

// The tiles partition the bytes in file order and the rectangle without gap
// or overlap; each takes the region of its first byte.
void expect_tiling(const Genome& g, TileRect area, const std::vector<MosaicTile>& tiles) {
    // front() and back() need at least one tile. A failed ASSERT leaves only this helper, so the
    // calling test carries on.
    ASSERT_FALSE(tiles.empty());
    EXPECT_EQ(tiles.front().start, 0u);
    EXPECT_EQ(tiles.back().end, g.length);
    double covered = 0.0;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const MosaicTile& t = tiles[i];
        EXPECT_LT(t.start, t.end);
        if (i + 1 < tiles.size()) {
            EXPECT_EQ(t.end, tiles[i + 1].start);
        }
        EXPECT_EQ(t.region, analysis::region_at(g, t.start));
        EXPECT_LT(t.x0, t.x1);
        EXPECT_LT(t.y0, t.y1);
        EXPECT_GE(t.x0, area.x0);
        EXPECT_GE(t.y0, area.y0);
        EXPECT_LE(t.x1, area.x1);
        EXPECT_LE(t.y1, area.y1);
        covered += area_of(t.x0, t.y0, t.x1, t.y1);
        for (std::size_t j = i + 1; j < tiles.size(); ++j) {
            const MosaicTile& u = tiles[j];
            // Width and height of the intersection of two tiles. Neighbours that share an edge get
            // 0 in one direction and pass; an overlap needs both to be positive.
            const double w = std::min(t.x1, u.x1) - std::max(t.x0, u.x0);
            const double h = std::min(t.y1, u.y1) - std::max(t.y0, u.y0);
            ASSERT_FALSE(w > 0.0 && h > 0.0) << "tiles " << i << " and " << j << " overlap";
        }
    }
    // No overlap and the same total area: no gap either.
    EXPECT_NEAR(covered, area_of(area.x0, area.y0, area.x1, area.y1), 1e-12);
}

TEST(MosaicLayout, TilesCoverTheAreaInFileOrder) {
    const TileRect square{0.022, 0.022, 0.978, 0.978};
    const TileRect tall{0.09, 0.09, 0.91, 1.073};
    const Genome mixed = analysed_mix();
    // With fewer regions the mix would hardly exercise region cuts, so the test stops here if the
    // analysis finds too few.
    ASSERT_GT(mixed.regions.size(), 2u);
    // Windows are 64 bytes, and the 7-byte region at offset 401000 lies inside a single one.
    // Region cuts therefore have to fall on exact bytes, not on window borders.
    const Genome regions = make_genome(1 << 20, alternating_windows(16384, 0.1f, 0.9f),
                                       {{1000, RegionKind::Header},
                                        {400000, RegionKind::Code},
                                        {7, RegionKind::Data},
                                        {200000, RegionKind::Resources},
                                        {(1 << 20) - 601007, RegionKind::Overlay}});
    for (const Genome* g : {&mixed, &regions}) {
        for (const TileRect& area : {square, tall}) {
            SCOPED_TRACE(g->regions.size());
            const std::vector<MosaicTile> tiles = tiles_of(*g, area);
            expect_tiling(*g, area, tiles);
            // Region cuts fall on region starts: every region begins a tile,
            // and no tile runs into a second region.
            std::set<std::uint64_t> starts;
            for (const MosaicTile& t : tiles) {
                starts.insert(t.start);
                // The end is exclusive, so the last byte is end - 1. Regions are contiguous, so
                // equal regions at both ends mean that the tile holds just one.
                EXPECT_EQ(analysis::region_at(*g, t.end - 1), t.region);
            }
            for (const analysis::Region& r : g->regions) EXPECT_TRUE(starts.contains(r.offset)) << r.offset;
        }
    }
}

TEST(MosaicLayout, UniformFileHalvesUntilCalmAndSmall) {
    // Equal windows everywhere: every content cut is at the centre, and a
    // tile stops once its shorter side is under 0.12 (variance 0 is calm).
    const Genome g = make_genome(1 << 20, uniform_windows(16384, window(0.5f, 0.2f)), {{1 << 20}});
    const std::vector<MosaicTile> tiles = tiles_of(g, {0, 0, 1, 1});
    // Six halvings give 64 tiles of 0.125 x 0.125, still not under 0.12. A seventh gives 128 tiles
    // with a shorter side of 0.0625.
    ASSERT_EQ(tiles.size(), 128u);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_EQ(tiles[i].end - tiles[i].start, (1u << 20) / 128);
        EXPECT_DOUBLE_EQ(tiles[i].x1 - tiles[i].x0, 0.0625);
        EXPECT_DOUBLE_EQ(tiles[i].y1 - tiles[i].y0, 0.125);
    }
}

TEST(MosaicLayout, LeafRulesByDepthAndSize) {
    struct Case {
        const char* what;
        Genome genome;
        TileRect area;
        std::uint32_t depth;
        bool leaf;
        std::uint64_t end = 0;  // 0: the whole file
    };
    // Entropy swinging between 0.1 and 0.9 gives a variance near 0.16, far above the threshold
    // even at depth 17, so a leaf here must come from size or depth and not from calmness.
    const auto busy = [](std::uint64_t length, std::size_t windows) {
        return make_genome(length, alternating_windows(windows, 0.1f, 0.9f), {{length}});
    };
    // Entropy 0.5 +- sigma: variance sigma^2 against 0.0009 x depth + 0.0016
    // (0.0061 at depth 5).
    const auto spread = [](float sigma) {
        return make_genome(1 << 20, alternating_windows(16384, 0.5f - sigma, 0.5f + sigma), {{1 << 20}});
    };
    // The cases sit in pairs around a limit. At depth 5, sigma 0.07 gives 0.0049, below 0.0061,
    // while 0.085 gives about 0.0072, above it.
    const Case cases[] = {
        {"calm below the depth threshold, small", spread(0.07f), {0, 0, 0.1, 0.1}, 5, true},
        {"busier than the depth threshold", spread(0.085f), {0, 0, 0.1, 0.1}, 5, false},
        {"calm but 0.12 wide keeps cutting", spread(0.0f), {0, 0, 0.12, 0.12}, 5, false},
        {"shorter side under 0.026", busy(1 << 20, 16384), {0, 0, 0.0259, 5}, 0, true},
        {"shorter side 0.026", busy(1 << 20, 16384), {0, 0, 0.026, 5}, 0, false},
        {"two windows of bytes", busy(300, 3), {0, 0, 1, 1}, 0, true, 200},
        {"two windows and a byte", busy(300, 3), {0, 0, 1, 1}, 0, false, 201},
        {"content cuts end past depth 17", busy(1 << 20, 16384), {0, 0, 1, 1}, 18, true},
        {"depth 17 still cuts", busy(1 << 20, 16384), {0, 0, 1, 1}, 17, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Genome g = c.genome;
        // Shortening the length after building keeps 100-byte windows, so 200 bytes are two
        // windows. Building with 200 bytes and three windows would shrink each to about 67 bytes.
        if (c.end != 0) g.length = c.end;  // the windows keep their size
        std::vector<MosaicTile> tiles;
        layout_tiles(g, 0, g.length, c.area, c.depth, tiles);
        // Only whether the range was cut is checked, not into how many tiles; the tiling must hold
        // in both outcomes.
        EXPECT_EQ(tiles.size() == 1, c.leaf) << tiles.size() << " tiles";
        expect_tiling(g, c.area, tiles);
    }
}

TEST(MosaicLayout, RegionCutsEndAfterDepth39) {
    const Genome g = make_genome(1 << 20, alternating_windows(16384, 0.1f, 0.9f),
                                 {{1 << 19, RegionKind::Code}, {1 << 19, RegionKind::Data}});
    std::vector<MosaicTile> at39;
    layout_tiles(g, 0, g.length, {0, 0, 1, 1}, 39, at39);
    // The alternating entropy would invite content cuts, but those have ended by this depth, so
    // each region stays one tile. The ASSERT also guards the index 1 below.
    ASSERT_EQ(at39.size(), 2u);
    EXPECT_EQ(at39[1].start, 1u << 19);
    EXPECT_EQ(at39[1].region, 1u);
    // Past depth 39 the range is a leaf of content cuts' depth: one tile
    // over both regions, taking the region of its first byte.
    std::vector<MosaicTile> at40;
    // Starting at 1000 instead of 0 shows that the leaf keeps the start it was given.
    layout_tiles(g, 1000, g.length, {0, 0, 1, 1}, 40, at40);
    ASSERT_EQ(at40.size(), 1u);
    EXPECT_EQ(at40[0].region, 0u);
    EXPECT_EQ(at40[0].start, 1000u);
}

TEST(MosaicLayout, RegionCutSharesTheAreaByThe08PowerOfBytes) {
    const auto first_tile_width = [](std::uint64_t a, std::uint64_t b) {
        // Both regions have the default kind, so the cut comes from the boundary itself and not
        // from a change of kind.
        const Genome g = make_genome(a + b, uniform_windows(64, window(0.5f)), {{a}, {b}});
        std::vector<MosaicTile> tiles;
        layout_tiles(g, 0, g.length, {0, 0, 2, 1}, 38, tiles);  // no content cuts below
        // The area is 2 wide and 1 high, so the cut crosses x. The first tile starts at x = 0,
        // which makes its right edge its width.
        return tiles.front().x1;
    };
    // The power favours the smaller region: 1000 against 3000 bytes gets about 0.293 of the side
    // instead of 0.25, a width of about 0.587.
    const double share = std::pow(1000.0, 0.8) / (std::pow(1000.0, 0.8) + std::pow(3000.0, 0.8));
    EXPECT_DOUBLE_EQ(first_tile_width(1000, 3000), 2.0 * share);
    // Very unequal regions are held to 2% and 98% of the longer side.
    EXPECT_DOUBLE_EQ(first_tile_width(10, 10000000), 2.0 * 0.02);
    // By the power alone the 10-byte region would get a share of about 0.000016, too thin to see,
    // so the large one stops at 0.98.
    EXPECT_DOUBLE_EQ(first_tile_width(10000000, 10), 2.0 * 0.98);
}

TEST(MosaicLayout, EmptyRangeAddsNothing) {
    const Genome g = make_genome(1000, uniform_windows(10, window(0.5f)), {{1000}});
    std::vector<MosaicTile> tiles;
    layout_tiles(g, 500, 500, {0, 0, 1, 1}, 0, tiles);
    // A reversed range counts as empty too. The offsets are unsigned, so end - start would wrap to
    // a huge length if it were used unchecked.
    layout_tiles(g, 600, 500, {0, 0, 1, 1}, 0, tiles);
    EXPECT_TRUE(tiles.empty());
}

TEST(MosaicTileStats, MeansVarianceAndDirectionOfTheWindowsUnderARange) {
    Genome g =
        make_genome(400, {window(0.2f, 0.1f, 0.5f), window(0.4f, 0.3f, 0.0f), window(0.6f), window(0.8f)}, {{400}});
    // Direction and coherence are set by hand because the window() helper does not take them.
    g.windows[1].direction = 1.0f;
    g.windows[1].coherence = 0.5f;
    g.windows[2].direction = -2.0f;
    g.windows[2].coherence = 0.25f;
    // Bytes 150..250 lie under windows 1 and 2.
    const TileStats s = tile_stats(g, 150, 250);
    // Windows are 100 bytes, so the range touches 0.4 and 0.6: mean 0.5, variance 0.01. The
    // tolerance allows for statistics stored as floats.
    EXPECT_NEAR(s.entropy, 0.5, 1e-7);
    EXPECT_NEAR(s.entropy_variance, 0.01, 1e-7);
    EXPECT_NEAR(s.printable_share, 0.15, 1e-7);
    EXPECT_EQ(s.zero_share, 0.0);
    // Directions are summed as vectors weighted by coherence, because angles wrap and cannot
    // simply be averaged. Here the result is about 0.861, whereas the plain mean of 1 and -2 would
    // be -0.5.
    const double y = 0.5 * std::sin(1.0) + 0.25 * std::sin(-2.0);
    const double x = 0.5 * std::cos(1.0) + 0.25 * std::cos(-2.0);
    EXPECT_NEAR(s.direction, std::atan2(y, x), 1e-6);
    // A range at the end, or an empty one, still reads the window it touches.
    EXPECT_NEAR(tile_stats(g, 399, 400).entropy, 0.8, 1e-7);
    EXPECT_NEAR(tile_stats(g, 0, 0).entropy, 0.2, 1e-7);
    // Byte 5000 would fall in window 50, so the index is held to the last window, number 3.
    EXPECT_NEAR(tile_stats(g, 5000, 9000).entropy, 0.8, 1e-7);
    // No windows: all zero.
    g.windows.clear();
    // A mean over no windows would divide by zero, so exact zeros are expected instead of NaN.
    const TileStats none = tile_stats(g, 0, 400);
    EXPECT_EQ(none.entropy, 0.0);
    EXPECT_EQ(none.direction, 0.0);
}

}  // namespace
}  // namespace quorbel::art::mosaic
