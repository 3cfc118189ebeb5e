/*
 * Turns window statistics into named regions and checks each stage: smoothing, splitting, merging
 * down and labelling. All but the last test build WindowStat values by hand, so each expected span
 * follows from numbers written in the test; the last one sends real bytes through profile_windows
 * first. Spans have to cover the input from offset 0 to its end in order, which expect_tiling
 * checks wherever a test has several spans of less obvious size.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "analysis/scan/byte_stats.h"
#include "analysis/scan/scan_fixtures.h"
#include "analysis/scan/segment.h"

namespace quorbel::analysis {
namespace {

// The four parameters are all floats, so swapped arguments still compile: the order is entropy,
// zeros, printable, high.
WindowStat win(float entropy, float zero, float printable, float high) {
    WindowStat w;
    w.entropy = entropy;
    w.zero_share = zero;
    w.printable_share = printable;
    w.high_share = high;
    return w;
}

const WindowStat ZEROS = win(0, 1, 0, 0);
const WindowStat TEXT = win(0.6f, 0, 1, 0);
const WindowStat NOISE = win(1, 0, 0.37f, 0.5f);

// Expands runs into one entry per window: {{ZEROS, 6}, {TEXT, 1}} gives seven windows.
std::vector<WindowStat> repeat(std::initializer_list<std::pair<WindowStat, std::size_t>> runs) {
    std::vector<WindowStat> out;
    for (const auto& [w, n] : runs) out.insert(out.end(), n, w);
    return out;
}

// The running end of the previous span has to be the next span's offset, so a gap, an overlap or a
// wrong order fails at the span where it starts. The final check catches a list that stops short
// of the input or runs past it.
void expect_tiling(const std::vector<RegionSpan>& spans, std::uint64_t length) {
    std::uint64_t at = 0;
    for (const RegionSpan& s : spans) {
        EXPECT_EQ(s.offset, at) << s.name;
        at += s.size;
    }
    EXPECT_EQ(at, length);
}

TEST(Segmentation, FewWindowsGiveOneContentSpan) {
    // The same 500 bytes serve both calls while the expected kind changes, because the kind
    // follows from the windows passed in and not from the bytes.
    const std::vector<std::uint8_t> bytes(500);
    std::vector<RegionSpan> spans = segment_regions(bytes, repeat({{ZEROS, 6}, {TEXT, 1}}), 500.0 / 7);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].name, "content");
    EXPECT_EQ(spans[0].kind, RegionKind::Padding);  // six of seven windows are zeros: 0.857 > 0.85
    EXPECT_EQ(spans[0].size, 500u);

    spans = segment_regions(bytes, repeat({{ZEROS, 5}, {TEXT, 2}}), 500.0 / 7);
    EXPECT_EQ(spans[0].kind, RegionKind::Other);  // 0.714 zeros, 0.286 printable
}

TEST(Segmentation, UniformInputIsOneSegment) {
    const std::vector<std::uint8_t> bytes(4096);
    const std::vector<RegionSpan> spans = segment_regions(bytes, repeat({{TEXT, 64}}), 64.0);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].name, "segment 1 \u00b7 text");
    EXPECT_EQ(spans[0].kind, RegionKind::Text);
    EXPECT_EQ(spans[0].size, 4096u);
}

// Radius 1 and minimum length 2: the smoothed step from zeros to text opens
// a short mixed segment between the two, labelled from its raw windows.
TEST(Segmentation, SplitsWhereTheCharacterChanges) {
    const std::vector<std::uint8_t> bytes(4096);
    const std::vector<RegionSpan> spans = segment_regions(bytes, repeat({{ZEROS, 32}, {TEXT, 32}}), 64.0);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0].name, "segment 1 \u00b7 padding");
    EXPECT_EQ(spans[0].kind, RegionKind::Padding);
    // Smoothing with radius 1 gives window 31 a zero share of 2/3 and window 32 one of 1/3, so
    // both leave their neighbours' groups and 31 windows remain on each side.
    EXPECT_EQ(spans[0].size, 31u * 64);
    // The two raw windows are one of zeros and one of text. Their means are 0.5 zeros, 0.5
    // printable and 0.3 entropy, and none of these passes a threshold.
    EXPECT_EQ(spans[1].name, "segment 2 \u00b7 binary data");
    EXPECT_EQ(spans[1].size, 2u * 64);
    EXPECT_EQ(spans[2].name, "segment 3 \u00b7 text");
    expect_tiling(spans, bytes.size());
}

TEST(Segmentation, ManyChangesMergeDownToTwenty) {
    std::vector<WindowStat> windows;
    // 43 alternating runs of 24 make 1032 windows; the resize below cuts the last run to 16.
    for (int k = 0; k < 43; ++k) windows.insert(windows.end(), 24, k % 2 ? NOISE : ZEROS);
    windows.resize(1024, ZEROS);
    // The 37 extra bytes make the window size fractional, about 100.036, so the tiling check also
    // covers the rounding of span ends.
    const std::vector<std::uint8_t> bytes(1024 * 100 + 37);
    const std::vector<RegionSpan> spans = segment_regions(bytes, windows, static_cast<double>(bytes.size()) / 1024);
    ASSERT_EQ(spans.size(), 20u);
    expect_tiling(spans, bytes.size());
    // The trailing space is part of the comparison, and the number shows that spans are numbered
    // after merging.
    EXPECT_EQ(spans[19].name.substr(0, 11), "segment 20 ");
}

TEST(Segmentation, LabelsComeFromRawWindowMeans) {
    struct Case {
        WindowStat w;
        std::string_view name;
        RegionKind kind;
    };
    // Thresholds are strict: a mean exactly at 0.85, 0.93 or 0.72 does not qualify.
    const Case cases[] = {
        {win(0.95f, 0.86f, 0.9f, 0), "padding", RegionKind::Padding},
        {win(0.95f, 0.85f, 0.9f, 0), "compressed", RegionKind::Compressed},
        {win(0.93f, 0.0f, 0.73f, 0), "text", RegionKind::Text},
        {win(0.5f, 0.0f, 0.72f, 0), "binary data", RegionKind::Other},
    };
    // The cases also fix the order of the tests. The first passes on zeros, entropy and printable
    // share alike and is still padding; the second misses only the zero threshold and becomes
    // compressed although 0.9 of it is printable.
    for (const Case& c : cases) {
        const std::vector<WindowStat> windows(4, c.w);
        // A segment holds a half-open range of window indexes, here windows 0 to 3.
        const Segment seg{0, 4, {}};
        const std::vector<RegionSpan> spans = label_segments({&seg, 1}, windows, 10.0, 40);
        ASSERT_EQ(spans.size(), 1u);
        EXPECT_EQ(spans[0].name, std::string("segment 1 \u00b7 ") + std::string(c.name));
        EXPECT_EQ(spans[0].kind, c.kind) << c.name;
    }
}

TEST(Segmentation, LastSpanEndsAtTheInputsEnd) {
    const std::vector<WindowStat> windows(8, TEXT);
    const Segment segs[] = {{0, 3, {}}, {3, 8, {}}};
    // 8 windows of 100 bytes would end at 800; the input holds 850.
    const std::vector<RegionSpan> spans = label_segments(segs, windows, 100.0, 850);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].size, 300u);
    // The boundary at window 3 is 3 * 100 = 300. The last span takes what is left, 850 - 300 =
    // 550, and not the 500 its five windows would give.
    EXPECT_EQ(spans[1].offset, 300u);
    EXPECT_EQ(spans[1].size, 550u);
}

TEST(Segmentation, SmoothingAveragesTheNeighbourhood) {
    const std::vector<WindowStat> windows = repeat({{ZEROS, 2}, {TEXT, 2}});
    const std::vector<FeatureVector> v = smooth_window_features(windows, 1);
    ASSERT_EQ(v.size(), 4u);
    // At either end nothing from outside the input dilutes the mean: windows 0 and 1 are both
    // zeros, so the share stays 1 and does not drop to 2/3.
    EXPECT_EQ(v[0], (FeatureVector{0, 1, 0, 0}));
    EXPECT_DOUBLE_EQ(v[1][1], 2.0 / 3);
    // Entropy carries a weight of 1.4 in the feature vector. The float is widened first because
    // 0.6f and the double 0.6 differ by more than the comparison tolerates.
    EXPECT_DOUBLE_EQ(v[1][0], 1.4 * static_cast<double>(0.6f) / 3);
    EXPECT_DOUBLE_EQ(v[3][2], 1.0);
}

// Zeros, text and random bytes, profiled and segmented as the pipeline does.
TEST(Segmentation, ProfiledInputSplitsByCharacter) {
    std::vector<std::uint8_t> bytes(64 << 10, 0);
    while (bytes.size() < (128 << 10)) testing::append(bytes, "plain words of text, line after line\n");
    // The loop above overshoots by part of a line; the cut makes the noise start at exactly 128
    // KiB.
    bytes.resize(128 << 10);
    const std::vector<std::uint8_t> noise = testing::random_bytes(64 << 10, 4);
    bytes.insert(bytes.end(), noise.begin(), noise.end());
    const WindowProfile profile = profile_windows(bytes);
    const std::vector<RegionSpan> spans = segment_regions(bytes, profile.windows, profile.window_size);
    // Not exactly three, since smoothing can open mixed segments at the two changes.
    ASSERT_GE(spans.size(), 3u);
    expect_tiling(spans, bytes.size());
    EXPECT_EQ(spans.front().kind, RegionKind::Padding);
    EXPECT_EQ(spans.back().kind, RegionKind::Compressed);
    EXPECT_TRUE(
        std::any_of(spans.begin(), spans.end(), [](const RegionSpan& s) { return s.kind == RegionKind::Text; }));
}

}  // namespace
}  // namespace quorbel::analysis
