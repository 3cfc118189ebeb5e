/*
 * Compares measure_tidied_regions with measure_region, which measures one span at a time, over the
 * same 13 MiB. The entropy and shares are floating point but must be equal, not merely close, so
 * splitting the work may not change the rounding of any result.
 */
#include <gtest/gtest.h>

#include "analysis/analysis_regions.h"
#include "analysis/scan/byte_stats.h"
#include "common/hash.h"

namespace quorbel::analysis {
namespace {

TEST(MeasureTidiedRegions, SameAsMeasuringEachRegionWhole) {
    // 13 MiB: random, then text, then zeros, so that spans cross piece seams.
    std::vector<std::uint8_t> bytes(13u << 20);
    std::uint64_t state = 3;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i < (5u << 20)) {
            // Each value seeds the next from a fixed start, so the bytes are the same on every
            // run.
            state = splitmix64(state);
            bytes[i] = static_cast<std::uint8_t>(state);
        } else if (i < (9u << 20)) {
            // The literal has ten characters, so the index never reaches its closing zero.
            bytes[i] = static_cast<std::uint8_t>("text\tline\n"[i % 10]);
        }
    }
    // The big span starts at an odd offset and ends at 11 MiB - 6, crossing the changes of content
    // at 5 and 9 MiB. The tail starts right there and holds only zeros. The empty span has no
    // bytes to divide by.
    const std::vector<RegionSpan> spans = {
        {"head", 0, 1, RegionKind::Header},
        {"big", 1, (11u << 20) - 7, RegionKind::Code},
        {"tail", (11u << 20) - 6, (2u << 20) + 6, RegionKind::Padding},
        {"empty", 100, 0, RegionKind::Other},
    };
    const std::vector<Region> got = measure_tidied_regions(spans, bytes);
    ASSERT_EQ(got.size(), spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const Region expected = measure_region(spans[i], bytes);
        EXPECT_EQ(got[i].name, expected.name);
        EXPECT_EQ(got[i].offset, expected.offset);
        EXPECT_EQ(got[i].size, expected.size);
        EXPECT_EQ(got[i].kind, expected.kind);
        EXPECT_EQ(got[i].entropy, expected.entropy) << spans[i].name;
        EXPECT_EQ(got[i].zero_share, expected.zero_share) << spans[i].name;
        EXPECT_EQ(got[i].printable_share, expected.printable_share) << spans[i].name;
        EXPECT_EQ(got[i].high_share, expected.high_share) << spans[i].name;
    }
}

}  // namespace
}  // namespace quorbel::analysis
