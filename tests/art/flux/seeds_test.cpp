/*
 * Checks how flux strands get their starting points: the size of the seed lattice, the width and
 * keep rules, the lookup from a field position to its Hilbert cell, and the two seeding passes.
 * Coordinates are in canvas widths, so a 1200 by 1500 canvas is 1.25 high. The pass tests use
 * fixed random seeds and hand in 0.95, the size factor for a size_scale of 0.5, so their counts
 * can be set against the lattice sizes from the first test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "art/content_rect.h"
#include "art/flux/collision_grid.h"
#include "art/flux/flux_field.h"
#include "art/flux/seeds.h"
#include "render/canvas.h"

namespace quorbel::art::flux {
namespace {

FieldBounds field_of(std::uint64_t width, std::uint64_t height, bool framed) {
    // Made just for its proportions; the field is the content rectangle drawn in by FIELD_INSET on
    // all four sides.
    const render::Canvas canvas(width, height, render::Rgb{});
    const ContentRect r = content_rect(canvas, framed);
    return {r.x0 + FIELD_INSET, r.y0 + FIELD_INSET, r.x1 - FIELD_INSET, r.y1 - FIELD_INSET};
}

TEST(SeedGrids, FramedPortraitAndUnframedSquare) {
    const FieldBounds portrait = field_of(1200, 1500, true);
    EXPECT_DOUBLE_EQ(portrait.x0, 0.08);
    EXPECT_DOUBLE_EQ(portrait.y0, 0.08);
    EXPECT_DOUBLE_EQ(portrait.x1, 0.92);
    EXPECT_DOUBLE_EQ(portrait.y1, 1.083);
    struct Case {
        FieldBounds bounds;
        double size_scale;
        double cell;
        std::uint64_t cols, rows;
    };
    const FieldBounds square = field_of(1500, 1500, false);
    // Counts are whole cells, rounded down. The portrait field is 0.84 wide, and 0.84 / (0.0095 *
    // 0.95) = 93.07 gives 93 columns; with size_scale 0 the factor is 1.15, and 76.89 gives 76,
    // not 77.
    const Case cases[] = {
        {portrait, 0.5, 0.0095, 93, 111},
        {portrait, 0.5, 0.0058, 152, 182},
        {portrait, 0.0, 0.0095, 76, 91},
        {square, 0.5, 0.0095, 108, 108},
    };
    for (const Case& c : cases) {
        analysis::Genome g;
        g.size_scale = c.size_scale;
        const SeedLattice lattice = seed_lattice(c.bounds, c.cell * size_factor(g));
        EXPECT_EQ(lattice.cols, c.cols) << c.cell << " " << c.size_scale;
        EXPECT_EQ(lattice.rows, c.rows) << c.cell << " " << c.size_scale;
    }
    const CollisionGrid grid = new_collision_grid(portrait);
    EXPECT_EQ(grid.cols, 36u);
    EXPECT_EQ(grid.rows, 43u);
    EXPECT_EQ(grid.buckets.size(), 36u * 43u);
}

TEST(SeedRules, WidthsKeepChanceAndSizeFactor) {
    EXPECT_DOUBLE_EQ(first_pass_base_width({1.0, 0.0, 0.0, 0.0, 0}), 0.0026);
    EXPECT_DOUBLE_EQ(first_pass_base_width({0.0, 0.0, 0.0, 0.0, 0}), 0.0151);
    // Entropy 1.3 counts as 1.0 and gives 0.0026; the second field at 1.0 adds 0.0030, which makes
    // 0.0056.
    EXPECT_DOUBLE_EQ(first_pass_base_width({1.3, 1.0, 0.0, 0.0, 0}), 0.0056);  // entropy clamped
    EXPECT_DOUBLE_EQ(second_pass_width({0.5, 0.0, 0.0, 0.0, 0}, 1.0), 0.0021);
    EXPECT_DOUBLE_EQ(second_pass_keep(0.3), 0.12);
    EXPECT_DOUBLE_EQ(second_pass_keep(0.6), 0.44);
    EXPECT_DOUBLE_EQ(second_pass_keep(0.9), 1.0);
    analysis::Genome g;
    // The factor falls as size_scale rises, so a larger scale means smaller cells and more seeds.
    EXPECT_DOUBLE_EQ(size_factor(g), 1.15);
    g.size_scale = 1.0;
    EXPECT_DOUBLE_EQ(size_factor(g), 0.75);
}

TEST(CellAt, MapsTheFieldOntoTheGridAndClampsOutside) {
    HilbertGrid grid{std::vector<HilbertCell>(64 * 64), 64};
    // Each cell carries its own index, so the region returned tells which cell was picked.
    for (std::uint64_t i = 0; i < grid.cells.size(); ++i) grid.cells[i].region = i;
    const FieldBounds b{0.1, 0.2, 0.9, 1.0};
    EXPECT_EQ(cell_at(grid, b, 0.1, 0.2).region, 0u);
    // Aims at the middle of column 5, row 2, clear of rounding at cell borders: 2 * 64 + 5 = 133.
    EXPECT_EQ(cell_at(grid, b, 0.1 + 0.8 * 5.5 / 64, 0.2 + 0.8 * 2.5 / 64).region, 2u * 64 + 5);
    EXPECT_EQ(cell_at(grid, b, 0.9, 1.0).region, 4095u);
    EXPECT_EQ(cell_at(grid, b, -4.0, 7.0).region, 63u * 64);
    // Clamps to column 63, row 0. Converting 1e300 to an integer before clamping would be
    // undefined behaviour.
    EXPECT_EQ(cell_at(grid, b, 1e300, -1e300).region, 63u);
}

// A genome whose every window reads as empty (zero share 0.9).
analysis::Genome empty_genome() {
    analysis::Genome g;
    analysis::WindowStat w;
    w.zero_share = 0.9f;
    w.entropy = 0.1f;
    g.windows.assign(64, w);
    g.entropy = 0.1;
    g.size_scale = 0.5;
    return g;
}

TEST(FirstPassSeeds, EmptyCellsKeepAboutOneSeedInTenAndSortWidestFirst) {
    const analysis::Genome g = empty_genome();
    const HilbertGrid grid = hilbert_feature_grid(g, HILBERT_ORDER);
    const FieldBounds b{0.08, 0.08, 0.92, 1.083};
    ArtRng stream = seed_art_rng(3);
    const std::vector<FluxSeed> seeds = first_pass_seeds(grid, b, 0.95, stream);
    // The lattice has 10323 positions, so between about 723 and 1341 seeds may remain.
    const double positions = 93.0 * 111.0;
    EXPECT_GT(static_cast<double>(seeds.size()), 0.07 * positions);
    EXPECT_LT(static_cast<double>(seeds.size()), 0.13 * positions);
    const double base = first_pass_base_width(grid.cells[0]) * 0.95;  // every cell alike
    std::size_t wide = 0;
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        const FluxSeed& s = seeds[i];
        // A seed has the base width or 1.9 times it, compared exactly, so base above must be
        // multiplied in the same way. Sorting goes by priority, the width times a random 0.55 to
        // 1.45: a plain seed at 1.45 can therefore come before a wide one at 1.045.
        ASSERT_TRUE(s.width == base || s.width == base * 1.9) << i;
        wide += s.width != base;
        ASSERT_GE(s.priority, s.width * 0.55);
        ASSERT_LT(s.priority, s.width * 1.45);
        if (i > 0) {
            ASSERT_GE(seeds[i - 1].priority, s.priority);
        }
        ASSERT_GE(s.x, b.x0);
        ASSERT_LT(s.x, b.x1);
    }
    EXPECT_GT(wide, 0u);
    EXPECT_LT(wide, seeds.size() / 8);
}

TEST(SecondPassSeeds, KeepChanceJitterAndRandomOrder) {
    analysis::Genome g;
    g.entropy = 0.6;  // keep 0.44
    const FieldBounds b{0.08, 0.08, 0.92, 1.083};
    ArtRng stream = seed_art_rng(4);
    const std::vector<FineSeed> seeds = second_pass_seeds(g, b, 0.95, stream);
    const double c2 = 0.0058 * 0.95;
    const double positions = 152.0 * 182.0;
    EXPECT_NEAR(static_cast<double>(seeds.size()) / positions, 0.44, 0.02);
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        const double fx = (seeds[i].x - b.x0) / c2;
        // The fraction is the seed's place inside its lattice cell. Jitter keeps it a tenth of a
        // cell from either side, and the 1e-9 allows for rounding in the division.
        const double within = fx - std::floor(fx);
        ASSERT_GE(within, 0.1 - 1e-9);
        ASSERT_LE(within, 0.9 + 1e-9);
        if (i > 0) {
            // Ascending here, while the first pass sorts descending.
            ASSERT_LE(seeds[i - 1].priority, seeds[i].priority);
        }
    }
    g.entropy = 0.95;
    ArtRng all = seed_art_rng(4);
    // At entropy 0.95 the keep chance lets all 27664 positions through.
    EXPECT_EQ(second_pass_seeds(g, b, 0.95, all).size(), 152u * 182u);
}

}  // namespace
}  // namespace quorbel::art::flux
