/*
 * Checks what paint_mosaic leaves on small square canvases and what it reports while it works,
 * then compares whole rendered artworks byte for byte. The painter tests go through paint(), which
 * builds the palette, canvas, cancel flag and progress recorder and returns the canvas with the
 * recorded fractions. Expected colours are taken from a palette built the same way, so "untouched"
 * means equal to that palette's background. The last test goes through render_artwork instead and
 * varies the number of threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include <tbb/global_control.h>

#include "art/artwork.h"
#include "art/mosaic/mosaic.h"
#include "art/mosaic/mosaic_fixture.h"
#include "art/palette.h"
#include "render/font.h"

namespace quorbel::art::mosaic {
namespace {

using analysis::Genome;
using testing::make_genome;
using testing::uniform_windows;
using testing::window;

// paint_mosaic over the whole of a small canvas, recording progress.
struct Painted {
    render::Canvas canvas;
    std::vector<float> progress;
};

Painted paint(const Genome& genome, PaletteChoice choice, bool cancelled = false, ContentRect rect = {0, 0, 1, 1},
              std::uint64_t side = 200) {
    // Loaded on the first call and shared by later ones, so the repeated paints in these tests
    // don't reload the fonts.
    static const render::Fonts fonts = render::load_fonts();
    const Palette palette = build_palette(genome, choice, 0);
    // An atomic can't be copied, so the context refers to this local, which has to outlive the
    // paint_mosaic call. Its value is fixed before painting starts: these tests cover cancelling
    // up front, not midway.
    const std::atomic<bool> cancel{cancelled};
    Painted out{render::Canvas(side, side, palette.background), {}};
    const ProgressCallback progress = [&](float f) { out.progress.push_back(f); };
    const StyleContext ctx{genome, palette, fonts, cancel, progress, rect, seed_art_rng(77)};
    paint_mosaic(out.canvas, ctx);
    return out;
}

// One region of equal windows: halved until calm and under 0.12 units.
Genome uniform(float zero_share) {
    return make_genome(1 << 20, uniform_windows(16384, window(0.2f, 0.0f, zero_share)), {{1 << 20}});
}

// Exact on all three channels with no tolerance, so the faintest blend over the background counts
// as painted.
bool same(const render::Rgb& a, const render::Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

TEST(MosaicPaint, MostlyZeroTilesShowOnlyADottedFrame) {
    // Taken from the genome without zeros but compared with paints of two other zero shares, which
    // relies on Paper giving the same background for all three.
    const render::Rgb background = build_palette(uniform(0.0f), PaletteChoice::Paper, 0).background;
    // 32 tiles of 0.1195 x 0.239 units; the first spans 0.022 .. 0.1415 by
    // 0.022 .. 0.261, and this pixel lies well inside.
    const std::uint64_t centre = 16 * 200 + 10;
    const Painted zero = paint(uniform(0.81f), PaletteChoice::Paper);
    EXPECT_TRUE(same(zero.canvas.pixels[centre], background));
    std::uint64_t touched = 0;
    for (const render::Rgb& p : zero.canvas.pixels) touched += same(p, background) ? 0 : 1;
    EXPECT_GT(touched, 0u);  // the dots
    // The dots may touch fewer than 13333 of the 40000 pixels; filled tiles would cover far more.
    EXPECT_LT(touched, 200u * 200u / 3);
    // Just under 0.8 the tile is filled.
    EXPECT_FALSE(same(paint(uniform(0.7999f), PaletteChoice::Paper).canvas.pixels[centre], background));
}

TEST(MosaicPaint, TilesThinnerThanTheInsetAreNeitherFilledNorOutlined) {
    // A 0.3-unit area whose first region gets the smallest share, 2% of its
    // width: a tile 0.006 units wide, 0.0018 after the inset.
    const Genome g = make_genome(1 << 20, uniform_windows(16384, window(0.2f)), {{10}, {(1 << 20) - 10}});
    // The area is 0.344 minus a 0.022 margin on both sides, which gives 0.3 units. At 400 pixels a
    // unit, the thin tile starts at 0.022 * 400 = 8.8 and is 0.006 * 400 = 2.4 pixels wide.
    const Painted p = paint(g, PaletteChoice::Paper, false, {0, 0, 0.344, 0.344}, 400);
    const render::Rgb background = build_palette(g, PaletteChoice::Paper, 0).background;
    // The tile covers pixel columns 8.8 .. 11.2.
    for (std::uint64_t y = 0; y < 400; ++y) {
        // Columns 9 and 10 lie wholly within the tile, so neither a neighbour's edge nor partial
        // coverage can colour them.
        for (std::uint64_t x : {9u, 10u}) ASSERT_TRUE(same(p.canvas.pixels[y * 400 + x], background)) << x << "," << y;
    }
    // Without this a canvas left blank would pass the loop above.
    EXPECT_FALSE(same(p.canvas.pixels[60 * 400 + 100], background));  // inside the other tile
}

TEST(MosaicPaint, ProgressEvery32TilesAndCancelBeforeTheFirst) {
    const Genome g = uniform(0.0f);
    // An area of 1 x 1 units: 128 tiles, checkpoints before tiles 0, 32, 64
    // and 96.
    const Painted done = paint(g, PaletteChoice::Paper, false, {0, 0, 1.044, 1.044});
    // The first 0.15 comes before the tile loop. The checkpoints then give 0.15 + 0.7 * tile /
    // 128, so tile 32 gives 0.325, and 0.85 closes the run.
    const std::vector<float> expected = {0.15f, 0.15f, 0.325f, 0.5f, 0.675f, 0.85f};
    ASSERT_EQ(done.progress.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(done.progress[i], expected[i], 1e-6);

    const Painted cancelled = paint(g, PaletteChoice::Paper, true);
    // One fraction shows that the opening report precedes the first look at the cancel flag, and
    // that the checkpoint at tile 0 stops before reporting.
    EXPECT_EQ(cancelled.progress, std::vector<float>{0.15f});
    const render::Rgb background = build_palette(g, PaletteChoice::Paper, 0).background;
    for (const render::Rgb& p : cancelled.canvas.pixels) ASSERT_TRUE(same(p, background));
}

TEST(MosaicPaint, SameBytesOnEveryRunAndWithOneThread) {
    const Genome g = testing::analysed_mix();
    ASSERT_FALSE(g.repeats.empty());
    const std::atomic<bool> cancel{false};
    const ProgressCallback progress = [](float) {};
    for (const PaletteChoice palette : {PaletteChoice::Paper, PaletteChoice::Nocturne}) {
        const RenderSettings settings{0, palette, Style::Mosaic, Aspect::Portrait, true};
        const auto first = render_artwork(g, settings, 700, cancel, progress);
        const auto second = render_artwork(g, settings, 700, cancel, progress);
        std::optional<render::Canvas> single;
        {
            // The limit holds while this object lives. The inner scope ends it before the next
            // palette's first two renders, which should run with the usual threads.
            const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
            single = render_artwork(g, settings, 700, cancel, progress);
        }
        ASSERT_TRUE(first && second && single);
        const auto bytes = [](const render::Canvas& c) {
            return std::vector<char>(reinterpret_cast<const char*>(c.pixels.data()),
                                     reinterpret_cast<const char*>(c.pixels.data() + c.pixels.size()));
        };
        EXPECT_EQ(bytes(*first), bytes(*second));
        EXPECT_EQ(bytes(*first), bytes(*single));
    }
}

}  // namespace
}  // namespace quorbel::art::mosaic
