/*
 * Checks the helpers around Genome: naming a path, choosing a title, finding a region by offset,
 * summing histograms and writing hex and kind names. The path and name functions run over tables
 * of edge cases, while the other tests build small genomes by hand and set just a few fields. The
 * paths are examples and need not exist.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <optional>

#include "analysis/genome.h"

namespace quorbel::analysis {
namespace {

TEST(Genome, LowercaseExtension) {
    struct Case {
        std::string_view name;
        std::string_view ext;
    };
    // A dot at the start of a name begins no extension, so ".profile" has none, but ".a.B" gives
    // "b". A trailing slash does not hide the name before it: "lib.so/" gives "so".
    const Case cases[] = {
        {"Setup.EXE", "exe"}, {"a.tar.gz", "gz"}, {"dir\\sub/notes.TXT", "txt"},
        {".profile", ""},     {"..", ""},         {"", ""},
        {"x/", ""},           {"lib.so/", "so"},  {"name.", ""},
        {".a.B", "b"},        {"noext", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(lowercase_extension(c.name), c.ext) << c.name;
}

// What a file-system path is named by and where its folder is: trailing
// separators and "." are no component, only '/' separates, and a path
// without a last component is named whole and has no folder.
TEST(Genome, PathNameAndParentIgnoreTrailingSeparators) {
    struct Case {
        std::string_view path;
        // Expected as UTF-8: the invalid byte ff in one case comes out as ef bf bd, the
        // replacement character U+FFFD.
        std::string_view name;
        std::optional<std::string_view> parent;
    };
    const Case cases[] = {
        {"/usr/bin/ls", "ls", "/usr/bin"},
        {"some/where/gconv/", "gconv", "some/where"},
        {"some/where/gconv//", "gconv", "some/where"},
        {"dir/", "dir", std::nullopt},
        {"dir//", "dir", std::nullopt},
        {"/", "/", std::nullopt},
        {"//", "//", std::nullopt},
        {"/apps/", "apps", "/"},
        {"//apps", "apps", "/"},
        {"a//b", "b", "a"},
        {"tool.exe", "tool.exe", std::nullopt},
        {"./tool.exe", "tool.exe", "."},
        {"dir/sub/./", "sub", "dir"},
        {".", ".", std::nullopt},
        {"a/..", "a/..", std::nullopt},
        {"", "", std::nullopt},
        {"bad\xff.exe", "bad\xef\xbf\xbd.exe", std::nullopt},
        // A backslash is part of a file's name here, and "C:" is a name.
        {"dir/a\\b.exe", "a\\b.exe", "dir"},
        {"C:", "C:", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::filesystem::path path{std::string(c.path)};
        EXPECT_EQ(path_name_text(path), c.name) << c.path;
        const std::optional<std::filesystem::path> parent = path_parent(path);
        // Path equality compares components, and "dir/" has an empty last one, so a parent
        // returned with a trailing separator would fail here.
        EXPECT_EQ(parent, c.parent ? std::optional<std::filesystem::path>(std::string(*c.parent)) : std::nullopt)
            << c.path;
    }
}

// One genome is reused, and the product is set last because it overrides the source name. Only the
// last extension is dropped, so archive.tar.gz gives archive.tar, while names such as ".bashrc"
// and "/" are kept whole.
TEST(Genome, DisplayTitleUsesProductThenStemThenName) {
    Genome g;
    g.source_name = ".bashrc";
    EXPECT_EQ(display_title(g), ".bashrc");
    g.source_name = "archive.tar.gz";
    EXPECT_EQ(display_title(g), "archive.tar");
    g.source_name = "C:\\";
    EXPECT_EQ(display_title(g), "C:\\");
    g.source_name = "/";
    EXPECT_EQ(display_title(g), "/");
    g.source_name = "Tool.EXE";
    EXPECT_EQ(display_title(g), "Tool");
    g.product = "Fancy Product";
    EXPECT_EQ(display_title(g), "Fancy Product");
}

// Needs at least one span, because the length is the end of the last one: {15, 85} gives 100. Gaps
// between spans are kept as given.
Genome tiled(std::initializer_list<std::pair<std::uint64_t, std::uint64_t>> spans) {
    Genome g;
    for (auto [o, s] : spans) g.regions.push_back(Region{"r", o, s});
    g.length = g.regions.back().offset + g.regions.back().size;
    return g;
}

TEST(Genome, RegionAtFindsTheHoldingRegion) {
    // Index 0 comes back even when there are no regions, so it is not proof that a region exists.
    EXPECT_EQ(region_at(Genome{}, 12), 0u);
    const Genome g = tiled({{0, 10}, {10, 5}, {15, 85}});
    EXPECT_EQ(region_at(g, 0), 0u);
    EXPECT_EQ(region_at(g, 9), 0u);
    EXPECT_EQ(region_at(g, 10), 1u);
    EXPECT_EQ(region_at(g, 15), 2u);
    // Offset 100 is one past the last byte; it and larger offsets stay with the last region.
    EXPECT_EQ(region_at(g, 100), 2u);
    EXPECT_EQ(region_at(g, UINT64_MAX), 2u);
    // An offset in a gap after a region takes the next one.
    const Genome gap = tiled({{0, 4}, {8, 4}});
    EXPECT_EQ(region_at(gap, 5), 1u);
}

TEST(Genome, RangeHistogramWeighsChunks) {
    Genome g;
    g.length = 30;
    // Three chunks over 30 bytes stand for 10 bytes each, and each holds a single byte value of
    // its own, so the sums show which chunk was counted and how much of it.
    g.chunk_histograms.resize(3);
    g.chunk_histograms[0][1] = 10;
    g.chunk_histograms[1][2] = 10;
    g.chunk_histograms[2][3] = 10;
    const auto zero = range_histogram(g, 5, 5);
    EXPECT_EQ(std::accumulate(zero.begin(), zero.end(), 0.0), 0.0);
    const auto whole = range_histogram(g, 0, 30);
    EXPECT_DOUBLE_EQ(std::accumulate(whole.begin(), whole.end(), 0.0), 30.0);
    // The arguments are begin and end, not begin and size: 5 to 15 takes half of chunk 0 and half
    // of chunk 1, hence 5.0 each.
    const auto part = range_histogram(g, 5, 15);
    EXPECT_DOUBLE_EQ(part[1], 5.0);
    EXPECT_DOUBLE_EQ(part[2], 5.0);
    EXPECT_DOUBLE_EQ(part[3], 0.0);
    // The end is clipped to the length of 30, which leaves one byte, a tenth of the last chunk.
    const auto past = range_histogram(g, 29, 1000);
    EXPECT_DOUBLE_EQ(past[3], 1.0);
}

TEST(Genome, AppendHexAndKindNames) {
    std::string s = "x";
    const std::uint8_t bytes[] = {0x00, 0xab, 0x7f};
    // Keeps the text already in s and adds two lowercase digits per byte, leading zeros included.
    append_hex(bytes, s);
    EXPECT_EQ(s, "x00ab7f");
    EXPECT_EQ(file_kind_name(FileKind::MachO), "MachO");
    EXPECT_EQ(file_kind_name(FileKind::Unknown), "Unknown");
}

}  // namespace
}  // namespace quorbel::analysis
