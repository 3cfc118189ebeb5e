#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <bitset>
#include <numeric>
#include <tuple>
#include <unordered_map>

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
    ASSERT_NE(runs.find(64), nullptr);
    EXPECT_EQ(*runs.find(64), 5u);
    EXPECT_EQ(runs.find(65), nullptr);
    // Growing far past its first capacity keeps every entry.
    PositionMap grown;
    for (std::uint32_t k = 0; k < 5000; ++k) EXPECT_EQ(insert_position(grown, k * 0x10000, k), std::nullopt);
    for (std::uint32_t k = 0; k < 5000; ++k) ASSERT_EQ(insert_position(grown, k * 0x10000, k + 1), k);
    EXPECT_EQ(grown.size(), 5000u);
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

struct ByteTable {
    std::uint64_t t[256];
    ByteTable() {
        for (std::uint64_t b = 0; b < 256; ++b) t[b] = splitmix64(b ^ 0xb1a72026);
    }
};

// 32-byte blocks with distinct window hashes whose home slots under the
// predictable slot choice, splitmix64(hash) & (2^bits - 1), are all below
// `slots`. The hash is a XOR of one term per byte, so each random 30-byte
// prefix is tried with every value of its last two bytes.
std::vector<std::vector<std::uint8_t>> aimed_blocks(std::size_t count, int bits, std::uint64_t slots) {
    const ByteTable table;
    const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
    std::vector<std::vector<std::uint8_t>> out;
    std::vector<std::uint64_t> seen;
    for (std::uint64_t seed = 0; out.size() < count; ++seed) {
        std::vector<std::uint8_t> block = random_bytes(32, 5000 + seed);
        std::uint64_t prefix = 0;
        for (int k = 0; k < 30; ++k) prefix ^= std::rotl(table.t[block[static_cast<std::size_t>(k)]], 31 - k);
        for (std::uint64_t b30 = 0; b30 < 256 && out.size() < count; ++b30) {
            const std::uint64_t with30 = prefix ^ std::rotl(table.t[b30], 1);
            for (std::uint64_t b31 = 0; b31 < 256 && out.size() < count; ++b31) {
                const std::uint64_t h = with30 ^ table.t[b31];
                if ((splitmix64(h) & mask) >= slots || std::find(seen.begin(), seen.end(), h) != seen.end()) continue;
                seen.push_back(h);
                block[30] = static_cast<std::uint8_t>(b30);
                block[31] = static_cast<std::uint8_t>(b31);
                out.push_back(block);
            }
        }
    }
    return out;
}

// 3000 windows aimed at 64 home slots of a 2^18-slot table, the size the
// scan reserves for their 96,000 bytes. With the predictable slot they form
// one cluster that each insertion walks (about 1500 slots each); the scan's
// own maps pick slots the input cannot predict, and stay near one probe.
TEST(RecurringSequences, CraftedHashesCannotClusterTheMaps) {
    const std::vector<std::vector<std::uint8_t>> blocks = aimed_blocks(3000, 18, 64);
    std::vector<std::uint8_t> bytes;
    for (const auto& b : blocks) bytes.insert(bytes.end(), b.begin(), b.end());

    const ByteTable table;
    PositionMap predictable(0);
    predictable.reserve(bytes.size() + 16);
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        std::uint64_t h = 0;
        for (int i = 0; i < 32; ++i) h ^= std::rotl(table.t[blocks[k][static_cast<std::size_t>(i)]], 31 - i);
        insert_position(predictable, h, static_cast<std::uint32_t>(32 * k));
    }
    EXPECT_GT(predictable.probes(), 500 * predictable.lookups());

    const RecurringSequences r = find_recurring_sequences(bytes);
    ASSERT_GT(r.map_lookups, bytes.size() - 32);
    EXPECT_LT(r.map_probes, 3 * r.map_lookups);
}

// The scan as one sequential pass with one rolling hash, straight from its
// definition: the oracle for the scan hashed in parallel pieces.
RecurringSequences reference_scan(Bytes bytes) {
    RecurringSequences out;
    if (bytes.size() < 128) return out;
    const std::uint64_t n = std::min<std::uint64_t>(bytes.size(), 256u << 20);
    int e = 0;
    while ((n >> e) > 700000) ++e;
    const ByteTable bytes_table;
    const std::uint64_t* table = bytes_table.t;
    std::uint64_t h = 0;
    for (int k = 0; k < 32; ++k) h ^= std::rotl(table[bytes[static_cast<std::size_t>(k)]], 31 - k);
    std::unordered_map<std::uint64_t, std::uint64_t> positions;
    std::unordered_map<std::uint64_t, std::size_t> by_distance;
    struct Run {
        std::uint64_t source, offset, end;
    };
    std::vector<Run> runs;
    for (std::uint64_t i = 0; i + 32 <= n; ++i) {
        const bool sampled = e == 0 || (splitmix64(h) >> (64 - e)) == 0;
        std::bitset<256> seen;
        for (std::uint64_t k = 0; sampled && k < 32; ++k) seen.set(bytes[i + k]);
        if (sampled && seen.count() >= 7) {
            const auto found = positions.find(h);
            if (found != positions.end()) {
                const std::uint64_t prev = found->second;
                if (i >= prev + 32 && std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(prev),
                                                 bytes.begin() + static_cast<std::ptrdiff_t>(prev + 32),
                                                 bytes.begin() + static_cast<std::ptrdiff_t>(i))) {
                    const std::uint64_t d = i - prev;
                    if (by_distance.contains(d) && runs[by_distance[d]].end + 6 * (std::uint64_t{1} << e) + 32 >= i) {
                        runs[by_distance[d]].end = i + 32;
                    } else {
                        runs.push_back({prev, i, i + 32});
                        by_distance[d] = runs.size() - 1;
                    }
                }
            }
            positions[h] = i;
        }
        if (i + 32 < n) h = std::rotl(h, 1) ^ std::rotl(table[bytes[i]], 32) ^ table[bytes[i + 32]];
    }
    std::uint64_t covered = 0;
    for (const Run& r : runs) {
        if (r.end - r.offset < 48) continue;
        covered += r.end - r.offset;
        out.runs.push_back({r.source, r.offset, static_cast<std::uint32_t>(r.end - r.offset)});
    }
    out.repeat_share = std::min(static_cast<double>(covered) / static_cast<double>(n), 1.0);
    std::sort(out.runs.begin(), out.runs.end(), [](const RepeatRun& x, const RepeatRun& y) {
        return std::tuple(-std::int64_t{x.length}, x.source, x.offset) <
               std::tuple(-std::int64_t{y.length}, y.source, y.offset);
    });
    if (out.runs.size() > 6000) out.runs.resize(6000);
    return out;
}

TEST(RecurringSequences, PiecewiseHashingEqualsOnePass) {
    // Copies of one block land across the seams of the hashing pieces; short
    // copies of small blocks give many runs.
    const std::vector<std::uint8_t> block = random_bytes(300000, 21);
    std::vector<std::uint8_t> bytes =
        concat({block, random_bytes(800000, 22), block, block, random_bytes(1 << 20, 23), block});
    for (std::uint64_t k = 0; k < 2000; ++k) {
        const std::vector<std::uint8_t> small = random_bytes(60 + k % 100, 100 + k);
        bytes.insert(bytes.end(), small.begin(), small.end());
        bytes.insert(bytes.end(), small.begin(), small.end());
    }
    const RecurringSequences expected = reference_scan(bytes);
    const RecurringSequences got = find_recurring_sequences(bytes);
    EXPECT_GT(expected.runs.size(), 100u);
    EXPECT_EQ(got.runs, expected.runs);
    EXPECT_EQ(got.repeat_share, expected.repeat_share);

    const std::vector<std::uint8_t> small_input = concat({block, block});  // every window sampled
    EXPECT_EQ(find_recurring_sequences(small_input).runs, reference_scan(small_input).runs);

    // Blocks over alphabets of 5 to 9 values, each written twice: their
    // windows fall on both sides of seven distinct bytes.
    std::vector<std::uint8_t> few;
    for (std::uint64_t k = 0; k < 200; ++k) {
        std::vector<std::uint8_t> b = random_bytes(150, 5000 + k);
        for (std::uint8_t& v : b) v = static_cast<std::uint8_t>('a' + v % (5 + k % 5));
        few.insert(few.end(), b.begin(), b.end());
        few.insert(few.end(), b.begin(), b.end());
    }
    const RecurringSequences few_expected = reference_scan(few);
    EXPECT_GT(few_expected.runs.size(), 50u);
    EXPECT_EQ(find_recurring_sequences(few).runs, few_expected.runs);
    EXPECT_EQ(find_recurring_sequences(few).repeat_share, few_expected.repeat_share);
}

// The windows are hashed in batches of 64 Mi windows while the previous batch
// is linked; copies that straddle the batch seam must be found as one pass finds them.
TEST(RecurringSequences, BatchSeamEqualsOnePass) {
    const std::size_t seam = std::size_t{64} << 20;
    std::vector<std::uint8_t> bytes = random_bytes(seam + (3u << 20), 31);
    const std::vector<std::uint8_t> block = random_bytes(600000, 32);
    for (std::size_t at : {std::size_t{4096}, seam - 250000, seam + 1000000})
        std::copy(block.begin(), block.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    const RecurringSequences expected = reference_scan(bytes);
    const RecurringSequences got = find_recurring_sequences(bytes);
    ASSERT_FALSE(expected.runs.empty());
    EXPECT_EQ(got.runs, expected.runs);
    EXPECT_EQ(got.repeat_share, expected.repeat_share);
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
