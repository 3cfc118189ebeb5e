#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

#include "analysis/analysis.h"
#include "analysis/formats/builders/macho_builder.h"
#include "art/caption.h"
#include "common/utf8.h"
#include "render/text.h"

namespace quorbel::art {
namespace {

using analysis::Genome;

const render::Fonts& fonts() {
    static const render::Fonts f = render::load_fonts();
    return f;
}

Genome caption_genome(std::string product, std::string description, std::string architecture) {
    Genome g;
    g.product = std::move(product);
    g.source_name = "app.bin";
    g.description = std::move(description);
    g.architecture = std::move(architecture);
    g.length = 1234567;
    g.regions.resize(9);
    g.entropy = 0.75;
    for (std::size_t i = 0; i < g.sha256.size(); ++i) g.sha256[i] = static_cast<std::uint8_t>(i * 17);
    return g;
}

// The framed content rectangle of a canvas W units wide and 1 or 1.25 high.
ContentRect framed(double W, double H) { return {MAT_MARGIN, MAT_MARGIN, W - MAT_MARGIN, H - MAT_BOTTOM}; }

Palette tide() {
    Palette p;
    p.name = "Tide";
    return p;
}

Caption layout(const Genome& g, std::uint32_t variation = 0, ContentRect rect = framed(1.0, 1.0)) {
    const RenderSettings settings{variation, PaletteChoice::Tide, Style::Orbit, Aspect::Square, true};
    return layout_caption(g, settings, Style::Orbit, tide(), rect, fonts());
}

std::size_t characters(const std::string& text) { return decode_code_points(text).size(); }

struct Box {
    double x0 = std::numeric_limits<double>::max();
    double y0 = std::numeric_limits<double>::max();
    double x1 = std::numeric_limits<double>::lowest();
    double y1 = std::numeric_limits<double>::lowest();
};

// The bounding box of the glyph outlines a run draws.
Box ink_box(const CaptionRun& run) {
    const render::LineLayout line = render::layout_line(*run.face, run.text, run.spacing);
    const double w = line.width * run.size;
    const double x = run.align == render::TextAlign::Left ? run.x : run.x - w;
    Box b;
    for (const render::Edge& e : render::line_edges(*run.face, line, x, run.y, run.size)) {
        for (const render::Point& p : {e.from, e.to}) {
            b.x0 = std::min(b.x0, p.x);
            b.x1 = std::max(b.x1, p.x);
            b.y0 = std::min(b.y0, p.y);
            b.y1 = std::max(b.y1, p.y);
        }
    }
    return b;
}

TEST(Caption, TitleIsCutAfterFortyFourCharacters) {
    const std::string forty_four(44, 'a');
    EXPECT_EQ(cut_title(forty_four), forty_four);
    EXPECT_EQ(cut_title(forty_four + "b"), std::string(43, 'a') + "\u2026");
    // Characters, not bytes: 45 two-byte letters are cut too.
    std::string accented;
    for (int i = 0; i < 45; ++i) accented += "\u00e9";
    EXPECT_EQ(characters(cut_title(accented)), 44u);
    EXPECT_EQ(cut_title(accented).substr(0, 86), accented.substr(0, 86));
}

TEST(Caption, RunsTheirTextsAndPlaces) {
    const Genome g = caption_genome("Tool", "ELF 64-bit executable", "x86-64");
    const Caption c = layout(g);
    EXPECT_EQ(c[0].text, "Tool");
    EXPECT_EQ(
        c[1].text,
        "ELF 64-bit executable  \u00b7  x86-64  \u00b7  1,234,567 bytes  \u00b7  9 regions  \u00b7  H 6.00 bits/byte");
    EXPECT_EQ(c[2].text, "quorbel  \u00b7  Orbit  \u00b7  Tide");
    EXPECT_EQ(c[3].text, "sha256 001122334455\u2026edfe0f");
    EXPECT_EQ(layout(g, 7)[2].text, "quorbel  \u00b7  Orbit  \u00b7  Tide  \u00b7  no. 7");

    EXPECT_DOUBLE_EQ(c[0].y, 0.845 + 0.052);
    EXPECT_DOUBLE_EQ(c[1].y, 0.845 + 0.052 + 0.027);
    EXPECT_DOUBLE_EQ(c[2].x, 0.932);
    EXPECT_EQ(c[2].align, render::TextAlign::Right);
    EXPECT_EQ(c[1].face, &fonts().mono);
}

TEST(Caption, FileFactsGiveWayFromTheEndButKeepTwo) {
    // Without an architecture there are four items.
    EXPECT_EQ(layout(caption_genome("T", "text file", ""))[1].text,
              "text file  \u00b7  1,234,567 bytes  \u00b7  9 regions  \u00b7  H 6.00 bits/byte");

    // A description that leaves room for one more item on a square canvas...
    const std::string description(60, 'd');
    const Genome g = caption_genome("T", description, "x86-64");
    EXPECT_EQ(layout(g)[1].text, description + "  \u00b7  x86-64");
    // ...and a wider landscape canvas fits more of them.
    EXPECT_GT(layout(g, 0, framed(16.0 / 9.0, 1.0))[1].text.size(), layout(g)[1].text.size());

    // Two items stay even when they do not fit, the second cut as far as it goes.
    const std::string huge(200, 'd');
    EXPECT_EQ(layout(caption_genome("T", huge, ""))[1].text, huge + "  \u00b7  1\u2026");
}

TEST(Caption, FileFactsOfEveryUniversalSliceStopShortOfTheHash) {
    // The most slices a universal binary may have, each named in the
    // architecture item: far too long for the line even on its own.
    constexpr std::uint32_t CPU_TYPES[] = {7, 0x01000007, 12, 0x0100000C, 0x0200000C, 18, 0x01000012};
    std::vector<test::FatEntry> entries;
    for (std::uint32_t i = 0; i < 23; ++i) entries.push_back({CPU_TYPES[i % 7], 0x1000 + 0x100 * i, 0x100});
    test::ByteVec bytes = test::fat_header(entries);
    bytes.resize(0x1000 + 0x100 * 23, 0x5A);
    const Genome g = *analysis::analyze_bytes("fat.bin", bytes, std::nullopt, [](float, std::string_view) {});
    ASSERT_EQ(g.description, "universal binary (23 architectures)");
    ASSERT_GT(characters(g.architecture), 150u);

    for (const ContentRect& rect : {framed(1.0, 1.0), framed(1.0, 1.25)}) {
        const Caption c = layout(g, 0, rect);
        EXPECT_TRUE(c[1].text.starts_with(g.description + "  \u00b7  " + g.architecture.substr(0, 12)));
        EXPECT_TRUE(c[1].text.ends_with("\u2026"));
        const Box facts = ink_box(c[1]);
        const Box hash = ink_box(c[3]);
        EXPECT_LT(facts.x1 + 0.03 * 0.5, hash.x0);
        EXPECT_GE(facts.x0, 0.0);
        EXPECT_LE(hash.x1, 1.0);
        EXPECT_LE(std::max(facts.y1, hash.y1), rect.y1 + MAT_BOTTOM);
    }
    // Two items past 64 % of the content that still end clear of the hash
    // are kept whole.
    const std::string description(60, 'd');
    const std::string architecture(35, 'a');
    const Caption c = layout(caption_genome("T", description, architecture));
    EXPECT_EQ(c[1].text, description + "  \u00b7  " + architecture);
    EXPECT_GT(ink_box(c[1]).x1, 0.068 + 0.864 * 0.64);
}

TEST(Caption, LongTitleStopsShortOfTheProductLine) {
    // 44 wide capitals are kept whole by the character cut, yet would run
    // into the product line on a square canvas.
    const Genome g = caption_genome(std::string(44, 'W'), "d", "");
    for (std::uint32_t variation : {0u, 123456u}) {
        const Caption c = layout(g, variation);
        EXPECT_TRUE(c[0].text.ends_with("\u2026"));
        EXPECT_LT(characters(c[0].text), 44u);
        const Box title = ink_box(c[0]);
        const Box product = ink_box(c[2]);
        EXPECT_LT(title.x1 + c[0].size * 0.5, product.x0) << variation;
    }
    // A title that fits is left alone.
    EXPECT_EQ(layout(caption_genome("Short title", "d", ""))[0].text, "Short title");
    // On a wide canvas the same title fits whole.
    EXPECT_EQ(layout(g, 0, framed(16.0 / 9.0, 1.0))[0].text, std::string(44, 'W'));
}

}  // namespace
}  // namespace quorbel::art
