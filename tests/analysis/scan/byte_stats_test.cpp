/*
 * Checks byte statistics at three scales (windows, named regions and chunks or the whole input)
 * against values worked out by hand or counted in one plain pass. Single-window tests go through
 * window_of, while the profile tests let profile_windows choose the window count and width itself.
 * Exact equality is used where the expected float can be reproduced bit for bit, and a tolerance
 * where trigonometry or averaging rounds. The last test runs the same calls on the pool and on one
 * thread and demands identical results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <numeric>
#include <tuple>

#include "analysis/analysis.h"
#include "analysis/scan/byte_stats.h"
#include "analysis/scan/scan_fixtures.h"

namespace quorbel::analysis {
namespace {

using testing::on_one_thread;
using testing::random_bytes;

// The oracle for the counting functions: one pass with no pieces to merge. The braces zero every
// counter before the increments.
ByteHistogram sequential_counts(Bytes bytes) {
    ByteHistogram h{};
    for (std::uint8_t b : bytes) ++h[b];
    return h;
}

// Passing the full length as the window width makes window 0 cover the whole vector, so 300 or 512
// bytes are measured as one window instead of being split into 64-byte ones.
WindowStat window_of(const std::vector<std::uint8_t>& bytes) {
    return measure_window(0, bytes, static_cast<double>(bytes.size()), build_angle_table());
}

TEST(ByteStats, EntropyOfUniformAndSingleValues) {
    std::vector<std::uint8_t> all(512);
    // The cast wraps at 256, so each value occurs exactly twice and the uncorrected entropy is the
    // full 8 bits.
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(window_of(all).entropy, 1.0f);  // corrected H exceeds 8 and is capped

    EXPECT_EQ(window_of(std::vector<std::uint8_t>(300, 7)).entropy, 0.0f);

    // Two values, 128 each: H = 1 bit plus the correction 1 / (2 * 256 * ln 2).
    std::vector<std::uint8_t> two(256);
    for (std::size_t i = 0; i < two.size(); ++i) two[i] = i % 2 ? 0xAA : 0x55;
    // The factor 0.125 turns bits out of 8 into a 0 to 1 scale: about 1.00282 bits become 0.12535.
    // The sum is done in double and rounded to float once, which the exact comparison relies on.
    EXPECT_EQ(window_of(two).entropy, static_cast<float>((1.0 + 1.0 / (512.0 * 0.69314718055994529)) * 0.125));
}

TEST(ByteStats, DirectionAndCoherenceOfRepeatedValues) {
    // Value b stands for the angle 2 pi b / 256, and atan2 folds it into -pi to pi: 200 gives
    // 4.909, which becomes -1.374. At 128 the angle is pi itself, where a flipped sign of the tiny
    // sine would move the result by 2 pi.
    for (int b : {1, 64, 128, 129, 200, 254}) {
        const WindowStat w = window_of(std::vector<std::uint8_t>(100, static_cast<std::uint8_t>(b)));
        const double theta = b * 2.0 * std::numbers::pi / 256.0;
        EXPECT_NEAR(w.direction, std::atan2(std::sin(theta), std::cos(theta)), 1e-6) << b;
        EXPECT_NEAR(w.coherence, 1.0f, 1e-6) << b;
        EXPECT_NEAR(w.mean_byte, b / 255.0, 1e-6) << b;
    }
    EXPECT_LT(window_of(std::vector<std::uint8_t>(100, 200)).direction, 0.0f);

    std::vector<std::uint8_t> ends(100);
    // 34 bytes of 255 and 66 of 0. Their angles nearly coincide, so if they counted the coherence
    // would be close to 1; the zeros expected below show that neither value contributes a
    // direction.
    for (std::size_t i = 0; i < ends.size(); ++i) ends[i] = i % 3 ? 0 : 255;
    const WindowStat w = window_of(ends);
    EXPECT_EQ(w.coherence, 0.0f);
    EXPECT_EQ(w.direction, 0.0f);
}

// Every byte value's class, at the edges of each class: the window, the
// region and the whole-input features must all count the same classes.
TEST(ByteStats, ByteClasses) {
    const std::vector<std::uint8_t> printable = {9, 10, 13, 32, 33, 125, 126};
    const std::vector<std::uint8_t> plain = {1, 8, 11, 12, 14, 31, 127};
    const std::vector<std::uint8_t> high = {128, 129, 200, 254, 255};
    struct Case {
        // A reference, so the braced {0} binds to a temporary one-byte vector. Brace
        // initialization of the aggregate extends that temporary's life to the Case's; parentheses
        // would not.
        const std::vector<std::uint8_t>& values;
        float zero, printable, high;
    };
    for (const Case& c : {Case{{0}, 1, 0, 0}, Case{printable, 0, 1, 0}, Case{plain, 0, 0, 0}, Case{high, 0, 0, 1}}) {
        for (std::uint8_t b : c.values) {
            // Widened to int so that a failure prints the number and not a raw character.
            SCOPED_TRACE(int{b});
            const std::vector<std::uint8_t> bytes(300, b);
            const WindowStat w = window_of(bytes);
            EXPECT_EQ(std::tuple(w.zero_share, w.printable_share, w.high_share),
                      std::tuple(c.zero, c.printable, c.high));
            const std::expected<Genome, std::string> g = analyze_bytes("x", bytes, std::nullopt, {});
            ASSERT_TRUE(g);
            EXPECT_EQ(std::tuple(g->zero_share, g->printable_share, g->high_share),
                      std::tuple(double{c.zero}, double{c.printable}, double{c.high}));
            const Region r = measure_region(RegionSpan{"r", 0, bytes.size(), RegionKind::Data}, bytes);
            EXPECT_EQ(std::tuple(r.zero_share, r.printable_share, r.high_share),
                      std::tuple(c.zero, c.printable, c.high));
        }
    }
    // Mixed: one zero, five printable, two high among ten bytes.
    const std::vector<std::uint8_t> bytes = {0, 9, 10, 11, 13, 32, 126, 127, 128, 255};
    // 11 and 127 belong to none of the three classes, so the shares add up to 0.8, not 1.
    const WindowStat w = window_of(bytes);
    EXPECT_EQ(w.zero_share, 0.1f);
    EXPECT_EQ(w.printable_share, 0.5f);
    EXPECT_EQ(w.high_share, 0.2f);
    const Region r = measure_region(RegionSpan{"r", 0, bytes.size(), RegionKind::Data}, bytes);
    EXPECT_EQ(r.printable_share, w.printable_share);
    EXPECT_EQ(r.entropy, w.entropy);
}

TEST(ByteStats, WindowCountsAndSizes) {
    struct Case {
        std::size_t length;
        std::size_t windows;
        double window_size;
    };
    // The counts fit one window per full 64 bytes, with at least 1 and at most 16384. Past that
    // cap the width grows instead and may be fractional: 1048676 / 16384 = 64.006103515625, exact
    // in double because the divisor is a power of two.
    const Case cases[] = {
        {1, 1, 1.0}, {63, 1, 63.0}, {448, 7, 64.0}, {1 << 20, 16384, 64.0}, {(1 << 20) + 100, 16384, 64.006103515625},
    };
    for (const Case& c : cases) {
        const WindowProfile p = profile_windows(std::vector<std::uint8_t>(c.length, 1));
        EXPECT_EQ(p.windows.size(), c.windows) << c.length;
        EXPECT_EQ(p.window_size, c.window_size) << c.length;
    }
}

// Short windows of long inputs are widened to 256 bytes around their middle,
// clamped to the input: the first ones start at 0, the last ones end at the end.
TEST(ByteStats, ShortWindowsWidenInsideTheInput) {
    const std::size_t length = 1 << 20;
    std::vector<std::uint8_t> bytes(length, 'B');
    std::fill(bytes.begin(), bytes.begin() + 256, 'A');
    std::fill(bytes.end() - 256, bytes.end(), 'C');
    const WindowProfile p = profile_windows(bytes);
    ASSERT_EQ(p.windows.size(), 16384u);
    EXPECT_EQ(p.windows[0].entropy, 0.0f);  // 0..256, all 'A'
    EXPECT_EQ(p.windows[1].entropy, 0.0f);  // mid 96: still 0..256
    EXPECT_GT(p.windows[2].entropy, 0.0f);  // mid 160: 32..288 reaches the 'B's
    EXPECT_NEAR(p.windows[2].mean_byte, (224.0 * 'A' + 32.0 * 'B') / 256.0 / 255.0, 1e-6);
    EXPECT_EQ(p.windows[16383].entropy, 0.0f);  // last 256 bytes, all 'C'
    // The middle is 16382 * 64 + 32 = 1048480, so 128 bytes further would overrun the input by 32.
    // The span is moved back rather than shortened, and still holds only 'C's.
    EXPECT_EQ(p.windows[16382].entropy, 0.0f);
    EXPECT_NEAR(p.windows[16383].mean_byte, 'C' / 255.0, 1e-6);

    // At exactly 256 bytes the four 64-byte windows stay as they are.
    std::vector<std::uint8_t> small(256, 0);
    std::fill(small.begin() + 64, small.end(), 1);
    const WindowProfile q = profile_windows(small);
    ASSERT_EQ(q.windows.size(), 4u);
    // Widening to 256 bytes would take in the whole input and give 0.25 here.
    EXPECT_EQ(q.windows[0].zero_share, 1.0f);
    EXPECT_EQ(q.windows[1].zero_share, 0.0f);

    // At 4 MiB every window is 256 bytes long and none is widened.
    std::vector<std::uint8_t> big(4 << 20, 0);
    // Blocks of 256 zeros and 256 ones alternate in step with the windows, so a window shifted or
    // widened by even one byte would mix both values.
    for (std::size_t i = 256; i < big.size(); i += 512) std::fill_n(big.begin() + i, 256, 1);
    const WindowProfile b = profile_windows(big);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(b.windows[i].zero_share, i % 2 ? 0.0f : 1.0f) << i;
}

TEST(ByteStats, ChunkHistogramsTileTheInput) {
    // Up to 1024 bytes each chunk holds one byte; above that the width is fractional, as 1025 /
    // 1024. Adding all chunks up exposes a byte dropped or counted twice at a rounded boundary.
    for (std::size_t length : {1u, 63u, 1024u, 1025u, 3000u, (1u << 20) + 7u}) {
        const std::vector<std::uint8_t> bytes = random_bytes(length, length);
        const std::size_t n = std::min<std::size_t>(length, 1024);
        const std::vector<ChunkHistogram> chunks =
            count_chunk_histograms(bytes, static_cast<double>(length) / static_cast<double>(n));
        ASSERT_EQ(chunks.size(), n);
        ByteHistogram sum{};
        for (const ChunkHistogram& c : chunks)
            for (std::size_t b = 0; b < 256; ++b) sum[b] += c[b];
        EXPECT_EQ(sum, sequential_counts(bytes)) << length;
    }
    // 63 bytes: 63 one-byte chunks.
    const std::vector<std::uint8_t> bytes = random_bytes(63, 3);
    const std::vector<ChunkHistogram> chunks = count_chunk_histograms(bytes, 1.0);
    // The sums above cannot tell which chunk a byte went to; this pins byte k to chunk k.
    for (std::size_t k = 0; k < 63; ++k) EXPECT_EQ(chunks[k][bytes[k]], 1u);
}

TEST(ByteStats, CountBytesMatchesOnePass) {
    std::vector<std::uint8_t> bytes = random_bytes((9 << 20) + 12345, 11);
    std::fill_n(bytes.begin() + (3 << 20), 5 << 20, 0);  // zero fill across piece seams
    EXPECT_EQ(count_bytes(bytes), sequential_counts(bytes));
    EXPECT_EQ(count_bytes({}), ByteHistogram{});
}

TEST(ByteStats, MeasureRegionEdges) {
    const std::vector<std::uint8_t> bytes = {0, 0, 'a', 'b'};
    const Region empty = measure_region(RegionSpan{"e", 2, 0, RegionKind::Padding}, bytes);
    EXPECT_EQ(empty.name, "e");
    EXPECT_EQ(empty.kind, RegionKind::Padding);
    // No term can be negative, so a zero sum means each is zero. A 0 / 0 share would be NaN and
    // fail the comparison.
    EXPECT_EQ(empty.entropy + empty.zero_share + empty.printable_share + empty.high_share, 0.0f);
    const Region text = measure_region(RegionSpan{"t", 2, 2, RegionKind::Text}, bytes);
    EXPECT_EQ(text.offset, 2u);
    EXPECT_EQ(text.size, 2u);
    EXPECT_EQ(text.printable_share, 1.0f);
    // Overrunning spans are measured over the part inside the input.
    EXPECT_EQ(measure_region(RegionSpan{"o", 2, 100, RegionKind::Text}, bytes).printable_share, 1.0f);
    // The span starts beyond the four bytes, so nothing is left to measure. The start needs
    // bounding as well as the end, since an unsigned 4 - 9 would wrap to a huge length.
    EXPECT_EQ(measure_region(RegionSpan{"p", 9, 100, RegionKind::Text}, bytes).printable_share, 0.0f);
}

// Compares floats exactly on purpose, as even a last-bit difference would reveal the thread count.
// A field added to WindowStat is compared only once it is listed here.
bool same(const WindowStat& a, const WindowStat& b) {
    return a.entropy == b.entropy && a.zero_share == b.zero_share && a.printable_share == b.printable_share &&
           a.high_share == b.high_share && a.mean_byte == b.mean_byte && a.direction == b.direction &&
           a.coherence == b.coherence && a.region == b.region;
}

TEST(ByteStats, ThreadCountNeverShows) {
    std::vector<std::uint8_t> bytes = random_bytes((6 << 20) + 999, 5);
    // The zero stretch gives uniform windows, random ones and some that mix both.
    std::fill_n(bytes.begin() + 1000, 300000, 0);
    const double width = static_cast<double>(bytes.size()) / 1024.0;

    const WindowProfile many = profile_windows(bytes);
    const WindowProfile one = on_one_thread([&] { return profile_windows(bytes); });
    ASSERT_EQ(many.windows.size(), one.windows.size());
    for (std::size_t i = 0; i < one.windows.size(); ++i) ASSERT_TRUE(same(many.windows[i], one.windows[i])) << i;
    EXPECT_EQ(count_bytes(bytes), on_one_thread([&] { return count_bytes(bytes); }));
    EXPECT_EQ(count_chunk_histograms(bytes, width),
              on_one_thread([&] { return count_chunk_histograms(bytes, width); }));
}

}  // namespace
}  // namespace quorbel::analysis
