#include <gtest/gtest.h>

#include <numeric>

#include "analysis/scan/repeats.h"
#include "analysis/scan/scan_fixtures.h"

namespace quorbel::analysis {
namespace {

using testing::on_one_thread;
using testing::random_bytes;

std::vector<std::uint8_t> concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(RecurringSequences, MapsKeepTheLatestEntry) {
    PositionMap positions;
    EXPECT_EQ(insert_position(positions, 7, 10), std::nullopt);
    EXPECT_EQ(insert_position(positions, 7, 20), 10u);
    EXPECT_EQ(insert_position(positions, 7, 30), 20u);
    EXPECT_EQ(insert_position(positions, 8, 40), std::nullopt);
    RunIndexMap runs;
    insert_run_index(runs, 64, 1);
    insert_run_index(runs, 64, 5);
    EXPECT_EQ(runs.at(64), 5u);
    EXPECT_EQ(SplitMixHasher{}(3), splitmix64(3));
}

TEST(RecurringSequences, BlockWrittenTwice) {
    std::vector<std::uint8_t> block(64);
    std::iota(block.begin(), block.end(), std::uint8_t{0});
    const RecurringSequences r = find_recurring_sequences(concat({block, block}));
    ASSERT_EQ(r.runs.size(), 1u);
    EXPECT_EQ(r.runs[0], (RepeatRun{0, 64, 64}));
    EXPECT_EQ(r.repeat_share, 0.5);

    // 127 bytes are too few to be scanned.
    std::vector<std::uint8_t> short_input = concat({block, block});
    short_input.pop_back();
    EXPECT_TRUE(find_recurring_sequences(short_input).runs.empty());
    EXPECT_EQ(find_recurring_sequences(short_input).repeat_share, 0.0);
}

TEST(RecurringSequences, ShortOrPlainRepeatsAreIgnored) {
    const std::vector<std::uint8_t> seq = random_bytes(40, 1);
    EXPECT_TRUE(find_recurring_sequences(concat({seq, random_bytes(500, 2), seq, random_bytes(100, 3)})).runs.empty());
    EXPECT_TRUE(find_recurring_sequences(std::vector<std::uint8_t>(100000, 0)).runs.empty());
    std::vector<std::uint8_t> pattern(100000);
    for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = "abcdef"[i % 6];  // six distinct values
    EXPECT_TRUE(find_recurring_sequences(pattern).runs.empty());
}

// 7000 blocks of 48 random bytes, each written twice: 7000 runs of equal
// length, ordered by source, cut to 6000, while the share counts all of them.
TEST(RecurringSequences, EqualRunsOrderedBySourceAndCut) {
    std::vector<std::uint8_t> bytes;
    for (std::uint64_t k = 0; k < 7000; ++k) {
        std::vector<std::uint8_t> block = random_bytes(48, 1000 + k);
        // Neighbours never lengthen a copy by a byte that happens to be equal.
        block[0] = k % 2;
        block[47] = 2 + k % 2;
        bytes.insert(bytes.end(), block.begin(), block.end());
        bytes.insert(bytes.end(), block.begin(), block.end());
    }
    const RecurringSequences r = find_recurring_sequences(bytes);
    ASSERT_EQ(r.runs.size(), 6000u);
    for (std::uint64_t k = 0; k < 6000; ++k) ASSERT_EQ(r.runs[k], (RepeatRun{96 * k, 96 * k + 48, 48})) << k;
    EXPECT_EQ(r.repeat_share, 0.5);
}

TEST(RecurringSequences, LongerRunsFirst) {
    const std::vector<std::uint8_t> a = random_bytes(100, 7);
    const std::vector<std::uint8_t> b = random_bytes(300, 8);
    const RecurringSequences r =
        find_recurring_sequences(concat({a, random_bytes(64, 9), b, a, random_bytes(64, 10), b}));
    ASSERT_EQ(r.runs.size(), 2u);
    EXPECT_EQ(r.runs[0], (RepeatRun{164, 628, 300}));
    EXPECT_EQ(r.runs[1], (RepeatRun{0, 464, 100}));
}

// Above 700,000 bytes the windows are sampled by content: the same for every
// run and any number of pool threads.
TEST(RecurringSequences, SampledScanIsDeterministic) {
    const std::vector<std::uint8_t> block = random_bytes(200000, 5);
    const std::vector<std::uint8_t> bytes = concat({block, random_bytes(3 << 20, 6), block, block});
    const RecurringSequences many = find_recurring_sequences(bytes);
    const RecurringSequences one = on_one_thread([&] { return find_recurring_sequences(bytes); });
    EXPECT_EQ(many.runs, one.runs);
    EXPECT_EQ(many.repeat_share, one.repeat_share);
    ASSERT_FALSE(many.runs.empty());
    EXPECT_GT(many.runs[0].length, 150000u);
    EXPECT_EQ(many.runs, find_recurring_sequences(bytes).runs);
}

TEST(RecurringSequences, OnlyTheFirst256MiBAreScanned) {
    const std::size_t limit = 256u << 20;
    std::vector<std::uint8_t> bytes(limit + 4096, 0);
    const std::vector<std::uint8_t> block = random_bytes(4096, 11);
    std::copy(block.begin(), block.end(), bytes.begin());
    std::copy(block.begin(), block.end(), bytes.begin() + (limit >> 1));
    std::copy(block.begin(), block.end(), bytes.begin() + limit);  // past the scanned part
    const RecurringSequences r = find_recurring_sequences(bytes);
    ASSERT_FALSE(r.runs.empty());
    std::uint64_t covered = 0;
    for (const RepeatRun& run : r.runs) {
        EXPECT_LT(run.offset + run.length, limit);
        covered += run.length;
    }
    EXPECT_EQ(r.repeat_share, static_cast<double>(covered) / static_cast<double>(limit));
}

}  // namespace
}  // namespace quorbel::analysis
