/*
 * Compares byte-size formatting, thousands grouping and the text entries of an artwork's PNG with
 * exact expected strings, so a change of wording, rounding or entry order fails here.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "art/export.h"

namespace quorbel::art {
namespace {

TEST(FormatByteSize, Table) {
    struct Case {
        std::uint64_t n;
        const char* text;
    };
    constexpr std::uint64_t KiB = 1024;
    // The unit is chosen from the exact size before rounding: 1048575 is one byte short of 1 MB,
    // so it stays in KB and its 1023.999 prints as 1024. Decimals drop as the number grows (1.00,
    // 10.0, 100). TB is the largest unit, so 1024 to the fifth power is 1024 TB.
    const Case cases[] = {
        {0, "0 bytes"},
        {1023, "1023 bytes"},
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {10240, "10.0 KB"},
        {102400, "100 KB"},
        {1048575, "1024 KB"},
        {1048576, "1.00 MB"},
        {KiB * KiB * KiB * 5, "5.00 GB"},
        {KiB * KiB * KiB * KiB * KiB, "1024 TB"},
        {std::numeric_limits<std::uint64_t>::max(), "16777216 TB"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_byte_size(c.n), c.text) << c.n;
}

TEST(GroupThousands, Table) {
    EXPECT_EQ(group_thousands(0), "0");
    EXPECT_EQ(group_thousands(999), "999");
    EXPECT_EQ(group_thousands(1000), "1,000");
    EXPECT_EQ(group_thousands(1234567), "1,234,567");
    EXPECT_EQ(group_thousands(std::numeric_limits<std::uint64_t>::max()), "18,446,744,073,709,551,615");
}

TEST(ArtworkPngTexts, NameTheResolvedStyleAndThePaletteAsSet) {
    analysis::Genome g;
    g.source_name = "tool.exe";
    g.printable_share = 1.0;  // text-like: Strata whatever the jitter
    g.string_density = 1.0;
    g.sha256[0] = 0x0a;
    g.sha256[31] = 0xff;
    const RenderSettings settings;  // the start values: auto, auto, portrait, framed, 0
    const auto texts = artwork_png_texts(g, settings);
    const char* keywords[] = {"Title", "Software", "Source", "Source SHA-256", "quorbel settings"};
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i].keyword, keywords[i]);
    EXPECT_EQ(texts[0].text, "tool \u2014 quorbel strata");
    EXPECT_EQ(texts[1].text, "quorbel 1.0.2");
    EXPECT_EQ(texts[2].text, "tool.exe");
    EXPECT_EQ(texts[3].text.size(), 64u);
    // The leading zero of 0x0a has to survive, or the text would fall short of 64 digits.
    EXPECT_TRUE(texts[3].text.starts_with("0a00"));
    EXPECT_TRUE(texts[3].text.ends_with("00ff"));
    // An auto style is written as the style it resolves to, while an auto palette stays the word
    // auto.
    EXPECT_EQ(texts[4].text, "style=strata palette=auto aspect=portrait frame=true variation=0");

    const RenderSettings other{7, PaletteChoice::Ember, Style::Orbit, Aspect::Landscape, false};
    EXPECT_EQ(artwork_png_texts(g, other)[4].text,
              "style=orbit palette=ember aspect=landscape frame=false variation=7");
}

}  // namespace
}  // namespace quorbel::art
