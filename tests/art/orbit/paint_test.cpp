/*
 * Checks finished Orbit pictures pixel for pixel: repeated runs, a single thread and chords
 * painted in bands must give the same image. Inputs are a small PE image built here and put
 * through the real analysis, or the fixture's synthetic genome. Further tests compare the
 * automatic style with Orbit chosen by name, and pin the progress fractions and what a cancelled
 * painter leaves behind. Checks that the input has repeats and libraries, or that something was
 * drawn, keep two empty pictures from passing as equal.
 */
#include <gtest/gtest.h>

#include <tbb/global_control.h>

#include "analysis/analysis.h"
#include "analysis/formats/builders/pe_builder.h"
#include "art/artwork.h"
#include "art/auto_style.h"
#include "art/orbit/chords.h"
#include "art/orbit/layout.h"
#include "orbit_fixture.h"

namespace quorbel::art::orbit {
namespace {

// A PE image with imports (API sets among them), a version resource,
// recurring sequences and text, analysed as a user's file would be.
analysis::Genome analysed_pe() {
    using namespace analysis::test;
    PeBuilder b;
    b.pe32_plus = true;
    b.machine = 0x8664;
    PeSectionSpec text;
    text.name = ".text";
    text.virtual_address = 0x1000;
    text.characteristics = 0x60000020;
    // A fixed start value makes the generated bytes the same on every run; the 64-bit arithmetic
    // wraps by design.
    std::uint64_t x = 1;
    std::vector<std::uint8_t> chunk(300);
    for (auto& c : chunk) c = static_cast<std::uint8_t>(x = x * 6364136223846793005ULL + 1442695040888963407ULL);
    for (std::uint32_t i = 0; i < 60000; ++i) {
        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        // The first 300 bytes of each 4000 are the same chunk, which gives 15 copies to be found
        // as repeats. The others keep the top six bits of x, so they lie between 0 and 63.
        text.data.push_back(i % 4000 < 300 ? chunk[i % 4000] : static_cast<std::uint8_t>(x >> 58));
    }
    PeSectionSpec rdata;
    rdata.name = ".rdata";
    rdata.virtual_address = 0x20000;
    std::vector<ImportedDll> dlls;
    for (const char* name : {"KERNEL32.dll", "USER32.dll", "api-ms-win-crt-runtime-l1-1-0.dll",
                             "api-ms-win-crt-heap-l1-1-0.dll", "ole32.dll", "VCRUNTIME140.dll"}) {
        dlls.push_back({name, {std::string(name) + "_first", std::string(name) + "_second"}});
    }
    // Built for the address where .rdata is mapped, because the table holds addresses relative to
    // the image. It must therefore stay at the very start of the section, and the text is appended
    // behind it.
    const ImportTable imports = import_table(0x20000, dlls, true);
    rdata.data = imports.data;
    for (int i = 0; i < 400; ++i) {
        // 40 different lines in a cycle of ten rounds supply both readable strings and long
        // repeats.
        const std::string line = "message number " + std::to_string(i % 40) + " of the viewer\n";
        rdata.data.insert(rdata.data.end(), line.begin(), line.end());
    }
    // Entry 1 of the PE data directories is the import table; the analysis finds the libraries
    // through it.
    b.directories[1] = {imports.rva, imports.size};
    PeSectionSpec rsrc;
    rsrc.name = ".rsrc";
    rsrc.virtual_address = 0x40000;
    rsrc.data = version_resource({{u"CompanyName", u"Contoso Ltd."}, {u"ProductName", u"Contoso Viewer"}});
    b.sections = {text, rdata, rsrc};
    b.entry_point = 0x1200;
    const ByteVector bytes = b.build();
    // value() throws if the analysis fails, so a broken image stops the test here instead of
    // giving an empty genome.
    return analysis::analyze_bytes("viewer.exe", bytes, std::nullopt, {}).value();
}

TEST(OrbitPaint, SameBytesOnEveryRunAndWithOneThread) {
    const analysis::Genome g = analysed_pe();
    ASSERT_FALSE(g.libraries.empty());
    ASSERT_FALSE(g.repeats.empty());
    const std::atomic<bool> cancel{false};
    const ProgressCallback progress = [](float) {};
    const RenderSettings settings[] = {{0, PaletteChoice::Paper, Style::Orbit, Aspect::Portrait, true},
                                       {3, PaletteChoice::Nocturne, Style::Orbit, Aspect::Square, false}};
    for (const RenderSettings& s : settings) {
        const auto first = render_artwork(g, s, 700, cancel, progress);
        const auto again = render_artwork(g, s, 700, cancel, progress);
        ASSERT_TRUE(first && again);
        EXPECT_TRUE(first->pixels == again->pixels);
        // Lives to the end of the loop body, so it limits the third render and is gone before the
        // next settings start.
        tbb::global_control one_thread(tbb::global_control::max_allowed_parallelism, 1);
        const auto alone = render_artwork(g, s, 700, cancel, progress);
        ASSERT_TRUE(alone);
        EXPECT_TRUE(first->pixels == alone->pixels);
    }
}

TEST(OrbitPaint, ChordsInBandsOnThePoolHaveTheBitsOfOneThread) {
    const analysis::Genome g = analysed_pe();
    ASSERT_GT(g.repeats.size(), 10u);
    // Light palettes multiply the chords into the canvas, dark ones screen them.
    for (const PaletteChoice choice : {PaletteChoice::Paper, PaletteChoice::Nocturne}) {
        const Palette palette = build_palette(g, choice, 0);
        const auto painted = [&](render::Replay replay) {
            // A fresh canvas for each call, since chords blend with what is already there.
            render::Canvas canvas(560, 700, palette.background);
            const std::atomic<bool> cancel{false};
            const ProgressCallback progress = [](float) {};
            const StyleContext ctx{
                g, palette, test::fonts(), cancel, progress, content_rect(canvas, true), seed_art_rng(1)};
            // Cancel stays false, so the painter has to report that it ran to the end.
            EXPECT_TRUE(paint_chords(canvas, ctx, orbit_layout(g, palette, ctx.rect), replay));
            return canvas;
        };
        const render::Canvas one = painted(render::Replay::Sequential);
        // Shows that chords were drawn at all; two blank canvases would also match in the next
        // check.
        EXPECT_FALSE(one.pixels == render::Canvas(560, 700, palette.background).pixels);
        EXPECT_TRUE(painted(render::Replay::Bands).pixels == one.pixels) << palette_identifier(choice);
    }
}

TEST(OrbitPaint, AutomaticStyleReachesOrbitWithTheSamePixels) {
    analysis::Genome g = test::rich_genome(12);
    // Pushes both measures to 1 so that the automatic choice falls on Orbit, which the assertion
    // below confirms before anything is rendered.
    g.repeat_share = 1.0;
    g.import_richness = 1.0;
    ASSERT_EQ(resolve_style(g, Style::Auto), Style::Orbit);
    const std::atomic<bool> cancel{false};
    const ProgressCallback progress = [](float) {};
    const auto automatic =
        render_artwork(g, {0, PaletteChoice::Auto, Style::Auto, Aspect::Landscape, true}, 500, cancel, progress);
    // The palette is left automatic in both calls, so the style setting is the one difference
    // between them.
    const auto orbit =
        render_artwork(g, {0, PaletteChoice::Auto, Style::Orbit, Aspect::Landscape, true}, 500, cancel, progress);
    ASSERT_TRUE(automatic && orbit);
    EXPECT_TRUE(automatic->pixels == orbit->pixels);
}

TEST(OrbitPaint, ReportsItsFractionsInOrder) {
    const analysis::Genome g = test::rich_genome(3);
    const Palette palette = build_palette(g, PaletteChoice::Tide, 0);
    const test::OrbitRun run = test::paint_orbit_for(g, palette, Aspect::Square, false, 300);
    // Compared exactly and as a whole, so a missing, repeated or reordered report fails.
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
    // Regions and length are copied so that both genomes describe the same file layout; repeats,
    // strings and the histogram stay behind.
    bare.regions = g.regions;
    bare.length = g.length;
    // The libraries have to come along: orbit_layout shrinks the circle when there are any, and
    // the rings would no longer line up.
    bare.libraries = g.libraries;
    const test::OrbitRun scale = test::paint_orbit_for(bare, palette, Aspect::Square, false, 400, true);
    EXPECT_TRUE(cancelled.canvas.pixels == scale.canvas.pixels);
    const test::OrbitRun full = test::paint_orbit_for(g, palette, Aspect::Square, false, 400);
    // A full run must differ, or the equality above would say nothing about the cancel.
    EXPECT_FALSE(cancelled.canvas.pixels == full.canvas.pixels);
}

}  // namespace
}  // namespace quorbel::art::orbit
