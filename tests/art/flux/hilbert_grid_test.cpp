#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "art/flux/hilbert_grid.h"

namespace quorbel::art::flux {
namespace {

analysis::Genome genome_with_windows(std::vector<analysis::WindowStat> windows) {
    analysis::Genome g;
    g.windows = std::move(windows);
    return g;
}

// Window i carries i in its entropy, so a cell's mean names its windows.
analysis::Genome counting_windows(std::uint64_t count) {
    std::vector<analysis::WindowStat> w(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        w[i].entropy = static_cast<float>(i);
        w[i].mean_byte = 0.5f;
    }
    return genome_with_windows(std::move(w));
}

TEST(HilbertPoint, SideTwoAndTheWholeCurveOfSide64) {
    const GridPosition side2[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (std::uint64_t i = 0; i < 4; ++i) EXPECT_EQ(hilbert_point(i, 2), side2[i]) << i;

    // Every cell once, each step to a side neighbour, from top-left to top-right.
    std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
    GridPosition prev = hilbert_point(0, 64);
    EXPECT_EQ(prev, (GridPosition{0, 0}));
    seen.insert({prev.x, prev.y});
    for (std::uint64_t i = 1; i < 4096; ++i) {
        const GridPosition p = hilbert_point(i, 64);
        const auto dist = (p.x > prev.x ? p.x - prev.x : prev.x - p.x) + (p.y > prev.y ? p.y - prev.y : prev.y - p.y);
        ASSERT_EQ(dist, 1u) << i;
        seen.insert({p.x, p.y});
        prev = p;
    }
    EXPECT_EQ(seen.size(), 4096u);
    EXPECT_EQ(prev, (GridPosition{63, 0}));
}

TEST(HilbertFeatureGrid, OneWindowFillsEveryCell) {
    analysis::WindowStat w;
    w.entropy = 0.75f;
    w.zero_share = 0.125f;
    w.printable_share = 0.25f;
    w.mean_byte = 0.5f;
    w.region = 7;
    const HilbertGrid grid = hilbert_feature_grid(genome_with_windows({w}), HILBERT_ORDER);
    ASSERT_EQ(grid.side, 64u);
    ASSERT_EQ(grid.cells.size(), 4096u);
    for (const HilbertCell& c : grid.cells) {
        ASSERT_EQ(c.entropy, 0.75);
        ASSERT_EQ(c.zero_share, 0.125);
        ASSERT_EQ(c.printable_share, 0.25);
        ASSERT_EQ(c.mean_byte, 0.5);
        ASSERT_EQ(c.region, 7u);
    }
}

TEST(HilbertFeatureGrid, CellsAverageConsecutiveWindowsAlongTheCurve) {
    // 16384 windows: cell i averages windows 4i .. 4i+3; 4096: exactly window i.
    for (const std::uint64_t count : {16384u, 4096u}) {
        const std::uint64_t per = count / 4096;
        const HilbertGrid grid = hilbert_feature_grid(counting_windows(count), HILBERT_ORDER);
        for (std::uint64_t i = 0; i < 4096; ++i) {
            const GridPosition p = hilbert_point(i, 64);
            const HilbertCell& c = grid.cells[p.y * 64 + p.x];
            double expected = 0.0;
            for (std::uint64_t j = 0; j < per; ++j) {
                expected += static_cast<double>(i * per + j) / static_cast<double>(per);
            }
            ASSERT_EQ(c.entropy, expected) << count << " windows, cell " << i;
            ASSERT_EQ(c.mean_byte, 0.5);
        }
    }
}

TEST(HilbertFeatureGrid, MostFrequentRegionAndItsTies) {
    // Four windows per cell; cell 0 of the curve sits top-left.
    struct Case {
        std::uint16_t regions[4];
        std::uint64_t expected;
    };
    const Case cases[] = {
        {{3, 5, 5, 3}, 5},  // a tie goes to the value first seen later
        {{5, 3, 3, 5}, 3}, {{2, 9, 9, 9}, 9}, {{4, 4, 4, 1}, 4}, {{1, 2, 3, 4}, 4},
    };
    for (const Case& c : cases) {
        std::vector<analysis::WindowStat> w(16384);
        for (int k = 0; k < 4; ++k) w[static_cast<std::size_t>(k)].region = c.regions[k];
        const HilbertGrid grid = hilbert_feature_grid(genome_with_windows(std::move(w)), HILBERT_ORDER);
        EXPECT_EQ(grid.cells[0].region, c.expected);
    }
}

TEST(HilbertFeatureGrid, FewerWindowsThanCellsShareWindows) {
    // 3 windows over 4096 cells: every cell reads one window, each window
    // a run of consecutive cells, in file order along the curve.
    const HilbertGrid grid = hilbert_feature_grid(counting_windows(3), HILBERT_ORDER);
    double previous = 0.0;
    std::set<double> values;
    for (std::uint64_t i = 0; i < 4096; ++i) {
        const GridPosition p = hilbert_point(i, 64);
        const double e = grid.cells[p.y * 64 + p.x].entropy;
        ASSERT_GE(e, previous);
        previous = e;
        values.insert(e);
    }
    EXPECT_EQ(values, (std::set<double>{0.0, 1.0, 2.0}));
}

}  // namespace
}  // namespace quorbel::art::flux
