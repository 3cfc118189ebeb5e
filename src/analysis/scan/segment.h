#pragma once
// Cuts an input without recognised structure into at most 20 ranges of
// similar character, judged from the window profile: windows are smoothed,
// split greedily where their character changes, the cheapest neighbours are
// merged, and each segment is named after what its windows mostly hold.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/genome.h"
#include "common/byte_reader.h"

namespace quorbel::analysis {

constexpr std::size_t MAX_SEGMENTS = 20;

// 1.4 x entropy, zero share, printable share, high share.
using FeatureVector = std::array<double, 4>;

struct Segment {
    std::uint64_t first = 0;  // first window
    std::uint64_t end = 0;    // one past the last window
    FeatureVector mean{};     // mean of its windows' smoothed vectors
};

// Spans tiling 0..bytes.size(); the bytes are read only for their length.
std::vector<RegionSpan> segment_regions(Bytes bytes, std::span<const WindowStat> windows, double window_size);

// Each window's feature vector averaged with radius neighbours on either side.
std::vector<FeatureVector> smooth_window_features(std::span<const WindowStat> windows, std::uint64_t radius);

// One span per segment, in order, named "segment {} · {}" and kinded from the
// raw means of its windows; the last segment ends at length.
std::vector<RegionSpan> label_segments(std::span<const Segment> segments, std::span<const WindowStat> windows,
                                       double window_size, std::uint64_t length);

}  // namespace quorbel::analysis
