#pragma once
// Region tidying: turns the ranges the readers report (overlapping, gapped,
// overrunning, empty or far too many) into at most 56 spans sorted by offset
// that tile the input exactly, naming the gaps it fills and merging the
// smallest neighbours.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/genome.h"
#include "common/byte_reader.h"

namespace quorbel::analysis {

constexpr std::size_t MAX_REGIONS = 56;

std::vector<RegionSpan> tidy_regions(std::vector<RegionSpan> spans, Bytes bytes);

// The name of the span made by merging a span named first with the span
// named second that follows it: "{stem} ({count} parts)".
std::string merge_region_names(std::string_view first, std::string_view second);

// The longest common leading run of characters, compared as code points.
std::string common_prefix(std::string_view a, std::string_view b);

}  // namespace quorbel::analysis
