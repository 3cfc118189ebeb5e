/*
 * Paints one synthetic genome on small canvases and compares them bit for bit, then checks the
 * disc placement and the label rules on hand-made numbers. The painting tests go through paint(),
 * which prepares a canvas, calls paint_strata and returns the pixels together with the progress
 * reports. They share one genome, built on first use, so two runs differ by the arguments of
 * paint() alone.
 */
#include <gtest/gtest.h>

#include <tbb/task_arena.h>

#include <atomic>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "art/content_rect.h"
#include "art/mat.h"
#include "art/palette.h"
#include "art/strata/disc.h"
#include "art/strata/labels.h"
#include "art/strata/rows.h"
#include "art/strata/strata.h"
#include "common/hash.h"
#include "render/font.h"

namespace quorbel::art::strata {
namespace {

// Text, zeros, noise and 0xFF fill: several regions of different spectra.
const analysis::Genome& mixed_genome() {
    static const analysis::Genome genome = [] {
        std::vector<std::uint8_t> bytes;
        // Lines are 34 to 36 bytes long, so the text overshoots 40000 a little; the fills below
        // grow the buffer from its current size and keep their exact lengths. The numbers jump
        // about (0, 919, 838), as 7919 leaves 919 modulo 1000.
        for (int i = 0; bytes.size() < 40000; ++i) {
            const std::string line = "entry " + std::to_string(i * 7919 % 1000) + " = some configuration text\n";
            bytes.insert(bytes.end(), line.begin(), line.end());
        }
        bytes.resize(bytes.size() + 30000, 0x00);
        std::uint64_t state = 5;
        // Each state is the hash of the one before and gives its low byte; the fixed start makes
        // the same noise on every run.
        for (int i = 0; i < 50000; ++i) bytes.push_back(static_cast<std::uint8_t>(state = splitmix64(state)));
        bytes.resize(bytes.size() + 20000, 0xFF);
        return *analysis::analyze_bytes("mixed.bin", bytes, std::nullopt, [](float, std::string_view) {});
    }();
    return genome;
}

struct Painted {
    render::Canvas canvas;
    std::vector<float> progress;
};

// The canvas render_artwork hands a painter: background and content gradient.
render::Canvas prepared(const Palette& palette, std::uint64_t w, std::uint64_t h, bool framed) {
    render::Canvas canvas(w, h, framed ? MAT_COLOR : palette.background);
    canvas.seed = mixed_genome().digest_seed;
    paint_content_gradient(canvas, content_rect(canvas, framed), palette);
    return canvas;
}

Painted paint(PaletteChoice choice, render::Replay replay = render::Replay::Bands, bool cancelled = false,
              bool framed = true) {
    const analysis::Genome& g = mixed_genome();
    const Palette palette = build_palette(g, choice, 0);
    static const render::Fonts fonts = render::load_fonts();
    Painted out{prepared(palette, 240, 300, framed), {}};
    const std::atomic<bool> cancel{cancelled};
    const ProgressCallback progress = [&](float f) { out.progress.push_back(f); };
    const StyleContext ctx{g, palette, fonts, cancel, progress, content_rect(out.canvas, framed), seed_art_rng(1)};
    paint_strata(out.canvas, ctx, replay);
    return out;
}

TEST(Strata, BandsOnThePoolGiveTheBitsOfOneThread) {
    ASSERT_GE(mixed_genome().regions.size(), 3u);
    for (PaletteChoice choice : {PaletteChoice::Nocturne, PaletteChoice::Paper}) {
        const Painted one = paint(choice, render::Replay::Sequential);
        // A painter that drew nothing would pass the comparisons below, so the result must first
        // differ from the bare prepared canvas.
        EXPECT_NE(one.canvas.pixels, prepared(build_palette(mixed_genome(), choice, 0), 240, 300, true).pixels);
        EXPECT_EQ(paint(choice).canvas.pixels, one.canvas.pixels);
        tbb::task_arena(1).execute([&] { EXPECT_EQ(paint(choice).canvas.pixels, one.canvas.pixels); });
    }
}

TEST(Strata, ProgressRunsBelowTheRendererFractions) {
    const Painted p = paint(PaletteChoice::Nocturne);
    const std::uint64_t rows = strata_row_count(mixed_genome().size_scale);
    std::vector<float> expected = {0.2f};
    // 0.2 comes twice, once before the rows and once for row 0. With 64 rows the list would be
    // 0.2, 0.2, 0.375, 0.55, 0.725; as i stays below rows, the last stays under 0.9.
    for (std::uint64_t i = 0; i < rows; i += 16) {
        expected.push_back(0.2f + 0.7f * static_cast<float>(i) / static_cast<float>(rows));
    }
    EXPECT_EQ(p.progress, expected);
    EXPECT_LT(p.progress.back(), 0.93f);
}

TEST(Strata, CancelledOnEntryPaintsTheDiscAndNoRow) {
    const Painted p = paint(PaletteChoice::Paper, render::Replay::Bands, true);
    EXPECT_EQ(p.progress, std::vector<float>{0.2f});

    const analysis::Genome& g = mixed_genome();
    const Palette palette = build_palette(g, PaletteChoice::Paper, 0);
    render::Canvas disc_only = prepared(palette, 240, 300, true);
    const ContentRect rect = content_rect(disc_only, true);
    std::vector<StrataRow> rows = slice_rows(g.regions, rows_per_region(g.regions, strata_row_count(g.size_scale)));
    // Has to come before the disc is placed: it sets the y of each row, which the placement reads,
    // and returns the step by which the disc is raised.
    const double step = lay_out_rows(rows, rect);
    render::DrawList list(disc_only);
    paint_strata_disc(list, palette, place_strata_disc(rect, g.size_scale, rows[highlighted_row(g, rows)].y, step));
    list.draw();
    EXPECT_EQ(p.canvas.pixels, disc_only.pixels);
}

TEST(Strata, DiscRisesFiveStepsButKeepsClearOfTheTop) {
    // The width 0.864 gives a radius of 0.13824. From y 0.9 five steps of 0.01 lead to 0.85; from
    // 0.2 they would lead to 0.15, which is less than the limit 0.068 + 0.6 * 0.13824 = 0.150944,
    // so the limit wins.
    const ContentRect rect{0.068, 0.068, 0.932, 1.095};
    const StrataDisc low = place_strata_disc(rect, 0.5, 0.9, 0.01);
    EXPECT_DOUBLE_EQ(low.r, 0.16 * 0.864);
    EXPECT_DOUBLE_EQ(low.cx, 0.5);
    EXPECT_DOUBLE_EQ(low.cy, 0.9 - 0.05);
    const StrataDisc high = place_strata_disc(rect, 0.5, 0.2, 0.01);
    EXPECT_DOUBLE_EQ(high.cy, 0.068 + 0.6 * high.r);
}

TEST(StrataLabels, OnlyRunsOfThreeRowsOrMore) {
    std::vector<analysis::Region> regions(4);
    for (std::uint64_t i = 0; i < regions.size(); ++i) {
        regions[i].offset = 100 * i;
        regions[i].size = 100;
    }
    // A label sits on the first row of its run: counts 3, 2, 0, 5 start at rows 0, 3, 5 and 5, and
    // the runs of 3 and 5 rows are long enough.
    EXPECT_EQ(strata_label_rows(slice_rows(regions, {3, 2, 0, 5})), (std::vector<std::uint64_t>{0, 5}));
    EXPECT_EQ(strata_label_rows(slice_rows(regions, {1, 0, 60, 1})), (std::vector<std::uint64_t>{1}));
    EXPECT_TRUE(strata_label_rows(slice_rows(regions, {2, 1, 2, 1})).empty());
}

TEST(StrataLabels, NamesAndOffsets) {
    EXPECT_EQ(strata_label_name(".gcc_except_table"), ".gcc_except_table");           // 17: whole
    EXPECT_EQ(strata_label_name("segment 1 · text and more"), "segment 1 · text a");  // 18 characters, 19 bytes
    EXPECT_EQ(strata_label_name("ääääääääääääääääääää"), "ääääääääääääääääää");
    EXPECT_EQ(strata_label_offset(0), "0x00000000");
    EXPECT_EQ(strata_label_offset(0x2f180), "0x0002f180");
    EXPECT_EQ(strata_label_offset(0xffffffffu), "0xffffffff");
    // Eight digits are a minimum width, not a cut: 2^32 needs nine and gets them.
    EXPECT_EQ(strata_label_offset(std::uint64_t{1} << 32), "0x100000000");
}

}  // namespace
}  // namespace quorbel::art::strata
