#include <gtest/gtest.h>

#include <vector>

#include "art/mosaic/links.h"

namespace quorbel::art::mosaic {
namespace {

using analysis::RepeatRun;

// n tiles of 100 bytes each, side by side.
std::vector<MosaicTile> strip(std::uint64_t n) {
    std::vector<MosaicTile> tiles;
    for (std::uint64_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i);
        tiles.push_back({x, 0, x + 1, 1, i * 100, (i + 1) * 100, 0});
    }
    return tiles;
}

TEST(MosaicLinks, DistinctOrderedPairsOfDifferentTiles) {
    const std::vector<MosaicTile> tiles = strip(5);
    const std::vector<RepeatRun> repeats = {
        {10, 60, 48},    // both copies in tile 0: nothing
        {10, 250, 48},   // 0 -> 2
        {20, 299, 48},   // 0 -> 2 again: nothing
        {250, 10, 48},   // 2 -> 0: the reverse is a new pair
        {450, 500, 48},  // the repeat past the last tile: nothing
        {100, 499, 48},  // 1 -> 4, at the tiles' edges
    };
    EXPECT_EQ(find_links(tiles, repeats), (std::vector<TileLink>{{0, 2}, {2, 0}, {1, 4}}));
}

TEST(MosaicLinks, AtMost36PairsFromTheFirst400Sequences) {
    const std::vector<MosaicTile> tiles = strip(60);
    std::vector<RepeatRun> repeats;
    for (std::uint64_t i = 1; i <= 50; ++i) repeats.push_back({0, i * 100, 48});
    const std::vector<TileLink> links = find_links(tiles, repeats);
    ASSERT_EQ(links.size(), 36u);
    EXPECT_EQ(links.back(), (TileLink{0, 36}));

    // A new pair after 400 same-tile sequences is not looked at.
    std::vector<RepeatRun> late(400, RepeatRun{5, 6, 48});
    late.push_back({0, 150, 48});
    EXPECT_TRUE(find_links(tiles, late).empty());
    late[399] = {0, 150, 48};
    EXPECT_EQ(find_links(tiles, late).size(), 1u);
}

}  // namespace
}  // namespace quorbel::art::mosaic
