#pragma once
// Strata's rows: the file cut into consecutive slices, each drawn as one
// ridge. Regions share the rows by a damped size weight, a region's rows are
// equal slices of it, and the baselines run down the content rectangle with
// a wider gap wherever the region changes.
#include <cstdint>
#include <vector>

#include "analysis/genome.h"
#include "art/content_rect.h"

namespace quorbel::art::strata {

struct StrataRow {
    std::uint64_t region = 0;  // index into the genome's regions
    std::uint64_t start = 0;   // first file offset of the slice
    std::uint64_t end = 0;     // one past the slice
    double y = 0.0;            // baseline in units; 0 until laid out
};

// 60 rows for the smallest inputs up to 96 for the largest.
std::uint64_t strata_row_count(double size_scale);

// Rows per region, by largest remainder over the weights size^0.8, so small
// regions still get a row or two; the counts add up to `rows`.
std::vector<std::uint64_t> rows_per_region(const std::vector<analysis::Region>& regions, std::uint64_t rows);

// The slices of every region in region order; regions with no rows are absent.
std::vector<StrataRow> slice_rows(const std::vector<analysis::Region>& regions,
                                  const std::vector<std::uint64_t>& counts);

// Sets every row's baseline, from 0.24 of the way down the rectangle to
// 0.045 of its height above the bottom, and returns the step between
// neighbouring baselines of one region.
double lay_out_rows(std::vector<StrataRow>& rows, const ContentRect& rect);

// The row the disc marks: the first holding the entry point, else the first
// with the highest mean window entropy.
std::uint64_t highlighted_row(const analysis::Genome& genome, const std::vector<StrataRow>& rows);

}  // namespace quorbel::art::strata
