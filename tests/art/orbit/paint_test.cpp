#include <gtest/gtest.h>

#include <tbb/global_control.h>

#include "orbit_fixture.h"

namespace quorbel::art::orbit {
namespace {

TEST(OrbitPaint, SameBytesOnEveryRunAndWithOneThread) {
    const analysis::Genome g = test::rich_genome(30);
    for (const PaletteChoice choice : {PaletteChoice::Paper, PaletteChoice::Nocturne}) {
        const Palette palette = build_palette(g, choice, 0);
        const test::OrbitRun first = test::paint_orbit_for(g, palette, Aspect::Portrait, true, 900);
        const test::OrbitRun again = test::paint_orbit_for(g, palette, Aspect::Portrait, true, 900);
        EXPECT_TRUE(first.canvas.pixels == again.canvas.pixels);
        tbb::global_control one_thread(tbb::global_control::max_allowed_parallelism, 1);
        const test::OrbitRun alone = test::paint_orbit_for(g, palette, Aspect::Portrait, true, 900);
        EXPECT_TRUE(first.canvas.pixels == alone.canvas.pixels);
    }
}

TEST(OrbitPaint, ReportsItsFractionsInOrder) {
    const analysis::Genome g = test::rich_genome(3);
    const Palette palette = build_palette(g, PaletteChoice::Tide, 0);
    const test::OrbitRun run = test::paint_orbit_for(g, palette, Aspect::Square, false, 300);
    EXPECT_EQ(run.progress, (std::vector<float>{0.10f, 0.18f, 0.45f, 0.65f, 0.75f, 0.90f}));
}

// Cancelled before the call, the painter leaves the guide rings and the
// percentage ticks and nothing else, and reports nothing.
TEST(OrbitPaint, CancelledBeforeTheCallDrawsOnlyTheScale) {
    analysis::Genome g = test::rich_genome(3);
    const Palette palette = build_palette(g, PaletteChoice::Paper, 0);
    const test::OrbitRun cancelled = test::paint_orbit_for(g, palette, Aspect::Square, false, 400, true);
    EXPECT_TRUE(cancelled.progress.empty());
    // The same genome with nothing for the other layers to draw, and no
    // libraries (which would change the radius) or entry point.
    analysis::Genome bare = test::genome_with_regions({0});
    bare.regions = g.regions;
    bare.length = g.length;
    bare.libraries = g.libraries;
    const test::OrbitRun scale = test::paint_orbit_for(bare, palette, Aspect::Square, false, 400, true);
    EXPECT_TRUE(cancelled.canvas.pixels == scale.canvas.pixels);
    const test::OrbitRun full = test::paint_orbit_for(g, palette, Aspect::Square, false, 400);
    EXPECT_FALSE(cancelled.canvas.pixels == full.canvas.pixels);
}

}  // namespace
}  // namespace quorbel::art::orbit
