/*
 * Follows the rows of the picture from their number to their place: a total count, its division
 * among regions, the byte slice of each row, the baselines, and finally the row to highlight. The
 * steps feed each other, as slice_rows needs one count per region and lay_out_rows fills in the y
 * of rows already sliced.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "art/strata/rows.h"
#include "strata_fixture.h"

namespace quorbel::art::strata {
namespace {

using test::strata_genome;

// Regions lie end to end from offset 0, and a size of 0 still makes a region, so indices match
// those of the sizes.
std::vector<analysis::Region> regions_of(const std::vector<std::uint64_t>& sizes) {
    std::vector<analysis::Region> regions;
    std::uint64_t offset = 0;
    for (std::uint64_t s : sizes) {
        analysis::Region r;
        r.offset = offset;
        r.size = s;
        regions.push_back(r);
        offset += s;
    }
    return regions;
}

TEST(StrataRows, CountGrowsWithSizeScale) {
    EXPECT_EQ(strata_row_count(0.0), 60u);
    EXPECT_EQ(strata_row_count(0.5), 78u);
    EXPECT_EQ(strata_row_count(1.0), 96u);
    EXPECT_EQ(strata_row_count(1.0 / 72.0), 61u);  // 60.5 rounds up
}

TEST(StrataRows, LargestRemainderShares) {
    struct Case {
        std::vector<std::uint64_t> sizes;
        std::uint64_t rows;
        std::vector<std::uint64_t> counts;
    };
    // In the first case each region is due 3.33 rows; the floors sum to 9 and one row is left
    // over. In the third, the weights 65536 and about 776 give the small region 0.70 of a row,
    // which wins the leftover. By plain size it would be due only 0.23 and get none.
    const Case cases[] = {
        // Equal remainders: the lower region index wins the extra row.
        {{1000, 1000, 1000}, 10, {4, 3, 3}},
        // A region too small for a row, not among the largest remainders.
        {{1000000, 1000000, 1}, 60, {30, 30, 0}},
        // Weights size^0.8 lift a small region to one row.
        {{1 << 20, 1 << 12}, 60, {59, 1}},
        {{4096}, 96, {96}},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint64_t> counts = rows_per_region(regions_of(c.sizes), c.rows);
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), std::uint64_t{0}), c.rows);
    }
}

TEST(StrataRows, SlicesTileEachRegionInOrder) {
    // Multiplying this size by a row number of 2 or more exceeds 64 bits, so the slice bounds need
    // care against overflow.
    const std::uint64_t huge = (std::uint64_t{1} << 63) + 5;
    const std::vector<analysis::Region> regions = regions_of({10, 0, 7, huge});
    const std::vector<std::uint64_t> counts = {3, 0, 7, 7};
    const std::vector<StrataRow> rows = slice_rows(regions, counts);
    ASSERT_EQ(rows.size(), 17u);
    std::uint64_t i = 0;
    for (std::uint64_t r = 0; r < regions.size(); ++r) {
        std::uint64_t at = regions[r].offset;
        for (std::uint64_t j = 0; j < counts[r]; ++j, ++i) {
            EXPECT_EQ(rows[i].region, r);
            EXPECT_EQ(rows[i].start, at);
            const std::uint64_t len = rows[i].end - rows[i].start;
            // Slices of one region differ by at most one byte.
            EXPECT_LE(len, regions[r].size / counts[r] + 1);
            EXPECT_GE(len, regions[r].size / counts[r]);
            at = rows[i].end;
        }
        // A region without rows has no slices to reach its end.
        if (counts[r] > 0) {
            EXPECT_EQ(at, regions[r].offset + regions[r].size);
        }
    }
    // floor(j x 10 / 3) for j = 0..3.
    EXPECT_EQ(rows[0].end, 3u);
    EXPECT_EQ(rows[1].end, 6u);
}

TEST(StrataRows, SingleRegionBaselinesAreEven) {
    const ContentRect rect{0.068, 0.068, 0.932, 1.095};
    std::vector<StrataRow> rows = slice_rows(regions_of({5000}), {60});
    const double step = lay_out_rows(rows, rect);
    const double h = rect.y1 - rect.y0;
    EXPECT_DOUBLE_EQ(rows.front().y, rect.y0 + 0.24 * h);
    EXPECT_NEAR(rows.back().y, rect.y1 - 0.045 * h, 1e-12);
    // 60 rows have 59 gaps, and 1 - 0.24 - 0.045 = 0.715 of the height is shared among them.
    EXPECT_NEAR(step, (0.715 * h) / 59.0, 1e-14);
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_NEAR(rows[i].y - rows[i - 1].y, step, 1e-12);
}

TEST(StrataRows, RegionChangeOpensAWiderGap) {
    const ContentRect rect{0.0, 0.0, 1.0, 1.0};
    std::vector<StrataRow> rows = slice_rows(regions_of({100, 100, 100}), {3, 2, 3});
    const double step = lay_out_rows(rows, rect);
    // Eight rows make 7 gaps, and each of the two region changes adds 0.9 of a step, giving 0.715
    // / 8.8, about 0.081.
    EXPECT_NEAR(step, (1.0 - 0.045 - 0.24) / (7.0 + 1.8), 1e-15);
    const double gaps[] = {1, 1, 1.9, 1, 1.9, 1, 1};
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_NEAR(rows[i].y - rows[i - 1].y, gaps[i - 1] * step, 1e-12) << i;
    }
    EXPECT_NEAR(rows.back().y, 0.955, 1e-12);
}

TEST(StrataRows, EntryPointMarksItsRow) {
    analysis::Genome g = strata_genome({{1600}, {1600}});
    std::vector<StrataRow> rows = slice_rows(g.regions, {8, 8});
    g.entry_offset = 2000;  // second region, slice 2000 div 200 = 10
    EXPECT_EQ(highlighted_row(g, rows), 10u);
    // Slice ends are exclusive, so 1600 belongs to the row it starts and not to row 7, which ends
    // there.
    g.entry_offset = 1600;  // the first byte of a slice
    EXPECT_EQ(highlighted_row(g, rows), 8u);
}

TEST(StrataRows, WithoutEntryTheMostRandomRowWinsAndTiesKeepTheUpper) {
    analysis::Genome g = strata_genome({{1600}}, {0x01}, 16);
    // Row r spans windows 2r and 2r + 1; its mean stops short of the
    // window holding its last byte, so it reads window 2r alone.
    std::vector<StrataRow> rows = slice_rows(g.regions, {8});
    EXPECT_EQ(highlighted_row(g, rows), 0u);  // all equal
    // Windows are 100 bytes and rows 200, so odd windows go unread: even the highest entropy in
    // window 7 must not draw the choice to row 3.
    g.windows[7].entropy = 1.0f;              // read by no row
    g.windows[6].entropy = 0.9f;
    g.windows[10].entropy = 0.9f;
    EXPECT_EQ(highlighted_row(g, rows), 3u);  // rows 3 and 5 tie
    // The only region ends at 1600, so no row contains the entry and the choice falls back to
    // entropy.
    g.entry_offset = 1600;                    // outside every slice
    EXPECT_EQ(highlighted_row(g, rows), 3u);
    // Window 14 belongs to row 7, and 1.0 beats the tie at 0.9 although the row is lower.
    g.windows[14].entropy = 1.0f;
    EXPECT_EQ(highlighted_row(g, rows), 7u);
}

}  // namespace
}  // namespace quorbel::art::strata
