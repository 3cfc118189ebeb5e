#pragma once
// The statistics of the tidied regions, with the counting of every region
// spread over the pool in pieces: one region may hold most of a large input,
// and measuring it as one task would leave the other threads idle.
#include <span>
#include <vector>

#include "analysis/genome.h"
#include "common/byte_reader.h"

namespace quorbel::analysis {

// measure_region of every span, in span order, with identical results.
std::vector<Region> measure_tidied_regions(std::span<const RegionSpan> spans, Bytes bytes);

}  // namespace quorbel::analysis
