#pragma once
// Byte statistics of the input, each loop spread over the shared pool:
//   count_bytes            whole-input histogram (4 MiB pieces)
//   profile_windows        up to 16,384 windows: entropy, byte classes, mean, direction
//   count_chunk_histograms up to 1024 chunk histograms for later range queries
//   measure_region         entropy and byte classes of a tidied region
// Every task writes only its own slot and slots are combined in index order,
// so the number of pool threads never shows in a result.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/genome.h"
#include "common/byte_reader.h"

namespace quorbel::analysis {

constexpr std::uint64_t MAX_WINDOWS = 16384;
constexpr std::uint64_t MAX_CHUNKS = 1024;

// The bytes one pool task covers at least: waking the pool's threads costs
// more than measuring fewer, so a small input stays on the calling thread.
constexpr double TASK_BYTES = 64 * 1024;

// Items per pool task when each item covers item_bytes of the input.
std::size_t task_grain(double item_bytes);

// Unit vector of each byte value at angle 2*pi*b/256, shared by all window tasks.
struct Angle {
    double cos;
    double sin;
};
using AngleTable = std::array<Angle, 256>;
AngleTable build_angle_table();

// Entropy in bits per byte with the Miller-Madow correction, capped at 8 and
// divided by 8. total must be the sum of counts and non-zero.
float corrected_entropy(std::span<const std::uint64_t, 256> counts, std::uint64_t total);

ByteHistogram count_bytes(Bytes bytes);

struct WindowProfile {
    std::vector<WindowStat> windows;
    double window_size = 0;
};
WindowProfile profile_windows(Bytes bytes);

// One window of the profile, widened to 256 bytes when it is shorter than
// that and the input allows; region is left 0.
WindowStat measure_window(std::uint64_t index, Bytes bytes, double window_size, const AngleTable& angles);

// min(length, 1024) histograms; width is length / min(length, 1024).
std::vector<ChunkHistogram> count_chunk_histograms(Bytes bytes, double width);

// The span's entropy and byte-class shares; a span reaching outside the bytes
// is measured over the part inside them.
Region measure_region(const RegionSpan& span, Bytes bytes);

// The span as a Region measured from the byte counts of its bytes; the
// statistics stay 0 when it holds no bytes.
Region counted_region(const RegionSpan& span, std::span<const std::uint64_t, 256> counts);

}  // namespace quorbel::analysis
