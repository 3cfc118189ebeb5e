/*
 * Runs the flux painter on two analysed inputs and checks its pixels, progress reports and
 * reaction to cancelling. The genomes are built once and shared, and a Scene wraps one of them
 * with its own canvas, cancel flag and progress record, then hands out the StyleContext the
 * painter takes. Most tests go through paint_flux; others trace the strands themselves, to replay
 * one set of strokes in two ways or to count them. No picture is stored: renders are compared with
 * each other, because the executable used as input changes with its build.
 */
#include <gtest/gtest.h>

#include <tbb/global_control.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "art/artwork.h"
#include "art/flux/flux.h"
#include "art/flux/flux_drawing.h"
#include "art/flux/flux_passes.h"
#include "art/palette.h"
#include "common/hash.h"
#include "render/font.h"

namespace quorbel::art::flux {
namespace {

// Real inputs: this test program (an executable of a few MB) and a text
// file built here, which takes the light palettes' other outline rule.
const std::vector<analysis::Genome>& genomes() {
    // Analysed on first use and kept for the whole run. A test that needs altered windows has to
    // copy a genome first.
    static const std::vector<analysis::Genome> all = [] {
        std::vector<analysis::Genome> out;
        out.push_back(*analysis::analyze_path("/proc/self/exe", {}));
        std::string text;
        std::uint64_t z = 1;
        while (text.size() < 300000) {
            // Chaining the hash from a fixed start gives the same text on each run, with a line
            // break after roughly one item in seven.
            z = splitmix64(z);
            text += "line " + std::to_string(z % 100000) + (z % 7 == 0 ? "\n" : " of some words, ");
        }
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        out.push_back(*analysis::analyze_bytes("notes.txt", {bytes, text.size()}, std::nullopt, {}));
        return out;
    }();
    return all;
}

const render::Fonts& fonts() {
    static const render::Fonts f = render::load_fonts();
    return f;
}

// The painter's input as the renderer prepares it, at a small size.
struct Scene {
    // Held by reference, so the genome must outlive the Scene. The palette is declared before the
    // canvas because members are initialised in that order and the canvas takes its background
    // from the palette.
    const analysis::Genome& genome;
    Palette palette;
    render::Canvas canvas;
    std::atomic<bool> cancel{false};
    std::vector<float> reported;
    // The callback captures this, so a Scene must stay where it was built; the atomic member
    // already rules out copying and moving it.
    ProgressCallback progress = [this](float f) { reported.push_back(f); };

    Scene(const analysis::Genome& g, PaletteChoice choice, std::uint32_t variation = 0)
        : genome(g),
          palette(build_palette(g, choice, variation)),
          canvas(400, 500, palette.background),
          variation_(variation) {
        canvas.seed = g.digest_seed;
    }

    StyleContext context() const {
        // Seeded afresh from variation and digest on each call, so two contexts of equal scenes
        // start the same random stream. Without that, repeated renders could not be compared bit
        // for bit.
        const std::uint64_t h = mix_seed(mix_seed(1, variation_), genome.digest_seed);
        return {genome, palette, fonts(), cancel, progress, content_rect(canvas, true), seed_art_rng(h)};
    }

private:
    std::uint32_t variation_;
};

TEST(PaintFlux, BandsOnThePoolGiveTheBitsOfOneThread) {
    // Dark (Screen main lines, outlines) and light palettes, both inputs.
    for (const analysis::Genome& g : genomes()) {
        for (const PaletteChoice choice : {PaletteChoice::Nocturne, PaletteChoice::Paper, PaletteChoice::Terra}) {
            Scene pool(g, choice);
            Scene one(g, choice);
            const StyleContext ctx = pool.context();
            // Traced once and drawn twice, so a difference in pixels can come only from the replay
            // mode. The stroke count below keeps two nearly blank canvases from passing as equal.
            const std::optional<FluxStrands> strands = trace_flux_strands(ctx);
            ASSERT_TRUE(strands);
            ASSERT_GT(strands->strokes.size(), 50u);
            ASSERT_TRUE(draw_flux_strands(pool.canvas, ctx, *strands, render::Replay::Bands));
            ASSERT_TRUE(draw_flux_strands(one.canvas, one.context(), *strands, render::Replay::Sequential));
            ASSERT_TRUE(pool.canvas.pixels == one.canvas.pixels) << g.source_name << " " << palette_identifier(choice);
            EXPECT_TRUE(render::detail::CanvasScratch::touched(pool.canvas).empty());
        }
    }
}

TEST(PaintFlux, SameBytesOnEveryRunAndWithThePoolAtOneThread) {
    const analysis::Genome& g = genomes()[0];
    Scene first(g, PaletteChoice::Ember, 3);
    paint_flux(first.canvas, first.context());
    Scene again(g, PaletteChoice::Ember, 3);
    paint_flux(again.canvas, again.context());
    EXPECT_TRUE(first.canvas.pixels == again.canvas.pixels);
    {
        // The limit lasts as long as this object, so the inner block gives the pool its threads
        // back before the next render.
        const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
        Scene single(g, PaletteChoice::Ember, 3);
        paint_flux(single.canvas, single.context());
        EXPECT_TRUE(first.canvas.pixels == single.canvas.pixels);
    }
    // Another variation is another picture.
    Scene other(g, PaletteChoice::Ember, 4);
    paint_flux(other.canvas, other.context());
    EXPECT_FALSE(first.canvas.pixels == other.canvas.pixels);
}

TEST(PaintFlux, ProgressRisesThroughThePassesAndStaysBelowTheFinish) {
    Scene s(genomes()[0], PaletteChoice::Paper);
    paint_flux(s.canvas, s.context());
    ASSERT_FALSE(s.reported.empty());
    EXPECT_EQ(s.reported.front(), 0.05f);
    bool second = false, drawing = false;
    // Reports may repeat a value but not fall, and stay under 0.93. The marks 0.45 and 0.65 are
    // matched exactly, so they must be reported as these very floats.
    for (std::size_t i = 0; i < s.reported.size(); ++i) {
        const float f = s.reported[i];
        if (i > 0) {
            ASSERT_GE(f, s.reported[i - 1]) << i;
        }
        ASSERT_LT(f, 0.93f);
        second = second || f == 0.45f;
        drawing = drawing || f == 0.65f;
    }
    EXPECT_TRUE(second);
    EXPECT_TRUE(drawing);
}

TEST(PaintFlux, CancelledBeforeTheFirstSeedDrawsAndReportsNothing) {
    Scene s(genomes()[0], PaletteChoice::Nocturne);
    // The canvas already holds the background, so the copy shows that not one pixel was touched.
    const std::vector<render::Rgb> before = s.canvas.pixels;
    s.cancel = true;
    paint_flux(s.canvas, s.context());
    EXPECT_TRUE(s.reported.empty());
    EXPECT_TRUE(s.canvas.pixels == before);
    // Cancelled while drawing: it stops at the next test point.
    Scene late(genomes()[0], PaletteChoice::Nocturne);
    // Replaced before context() is called, so the painter gets this version. It raises the flag
    // from inside the 0.65 report; that value still being last proves that no later report
    // followed.
    late.progress = [&late](float f) {
        late.reported.push_back(f);
        if (f >= 0.65f) late.cancel = true;
    };
    paint_flux(late.canvas, late.context());
    EXPECT_EQ(late.reported.back(), 0.65f);
}

TEST(PaintFlux, EmptyCellsGetNoThinStrands) {
    analysis::Genome g = genomes()[0];
    // This changes the test's own copy of the genome. With all windows 90 % zeros the second pass
    // should add nothing, so the total equals the first pass's count, which is checked to be above
    // zero.
    for (analysis::WindowStat& w : g.windows) w.zero_share = 0.9f;
    Scene s(g, PaletteChoice::Paper);
    const std::optional<FluxStrands> strands = trace_flux_strands(s.context());
    ASSERT_TRUE(strands);
    EXPECT_GT(strands->pass1_count, 0u);
    EXPECT_EQ(strands->strokes.size(), strands->pass1_count);
}

TEST(RenderArtwork, FluxIsPaintedForItsStyle) {
    const std::atomic<bool> cancel{false};
    const ProgressCallback progress = [](float) {};
    RenderSettings settings;
    settings.style = Style::Flux;
    const std::optional<render::Canvas> canvas = render_artwork(genomes()[0], settings, 300, cancel, progress);
    ASSERT_TRUE(canvas);
    // The default aspect is portrait, four to five: 300 on the long side gives 240 across.
    EXPECT_EQ(canvas->width, 240u);
}

}  // namespace
}  // namespace quorbel::art::flux
