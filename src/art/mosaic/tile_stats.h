#pragma once
// What the windows under a byte range say about it: the statistics that both
// the tiling and the painting of a tile read. Only the genome's per-window
// records are read, never the input's bytes, so the cost does not grow with
// the file.
#include <cstddef>
#include <cstdint>
#include <span>

#include "analysis/genome.h"

namespace quorbel::art::mosaic {

struct TileStats {
    double entropy = 0;
    double entropy_variance = 0;  // population variance of the windows' entropy
    double printable_share = 0;
    double zero_share = 0;
    double direction = 0;  // coherence-weighted mean byte direction, radians in -pi..pi
};

// The windows under [start, end): those from the one holding start to the
// one holding end - 1, at least one when the genome has any.
std::span<const analysis::WindowStat> windows_under(const analysis::Genome& genome, std::uint64_t start,
                                                    std::uint64_t end);

// The mean of one window field, each term divided by the count and summed
// in window order; 0 for no windows.
double window_mean(std::span<const analysis::WindowStat> windows, float analysis::WindowStat::*field);

// The population variance of one window field around its mean, each
// squared deviation divided by the count and summed in window order.
double window_variance(std::span<const analysis::WindowStat> windows, float analysis::WindowStat::*field, double mean);

TileStats tile_stats(const analysis::Genome& genome, std::uint64_t start, std::uint64_t end);

}  // namespace quorbel::art::mosaic
