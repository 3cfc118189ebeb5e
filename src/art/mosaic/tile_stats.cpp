/*
 * Reduces the windows under a byte range to means, a variance and one direction. windows_under
 * picks the slice and the helpers average it, with the mean entropy found first because the
 * variance is measured around it. A window counts in full even when the range covers only part of
 * it.
 */
#include "art/mosaic/tile_stats.h"

#include <algorithm>
#include <cmath>

#include "common/saturate.h"

namespace quorbel::art::mosaic {

using analysis::WindowStat;

std::span<const WindowStat> windows_under(const analysis::Genome& genome, std::uint64_t start, std::uint64_t end) {
    const std::span<const WindowStat> all(genome.windows);
    const std::uint64_t n = all.size();
    if (n == 0) return {};
    const double ws = genome.window_size;
    const auto window_of = [&](std::uint64_t offset) {
        return std::min(saturating_cast<std::uint64_t>(static_cast<double>(offset) / ws), n - 1);
    };
    const std::uint64_t a = window_of(start);
    // The end is exclusive: with windows of 256 bytes, 256 to 512 takes window 1 alone, not window
    // 2 as well.
    const std::uint64_t b = window_of(end == 0 ? 0 : end - 1) + 1;
    const std::uint64_t last = std::min(n, std::max(b, a + 1));
    return all.subspan(a, last - a);
}

double window_mean(std::span<const WindowStat> windows, float WindowStat::*field) {
    // With no windows k is 0, but the loop that divides by it does not run.
    const auto k = static_cast<double>(windows.size());
    double sum = 0.0;
    for (const WindowStat& w : windows) sum += static_cast<double>(w.*field) / k;
    return sum;
}

double window_variance(std::span<const WindowStat> windows, float WindowStat::*field, double mean) {
    const auto k = static_cast<double>(windows.size());
    double sum = 0.0;
    for (const WindowStat& w : windows) {
        const double deviation = static_cast<double>(w.*field) - mean;
        sum += deviation * deviation / k;
    }
    return sum;
}

TileStats tile_stats(const analysis::Genome& genome, std::uint64_t start, std::uint64_t end) {
    const std::span<const WindowStat> windows = windows_under(genome, start, end);
    TileStats s;
    if (windows.empty()) return s;
    s.entropy = window_mean(windows, &WindowStat::entropy);
    s.entropy_variance = window_variance(windows, &WindowStat::entropy, s.entropy);
    s.printable_share = window_mean(windows, &WindowStat::printable_share);
    s.zero_share = window_mean(windows, &WindowStat::zero_share);
    double sin_sum = 0.0;
    double cos_sum = 0.0;
    for (const WindowStat& w : windows) {
        const double angle = w.direction;
        // Angles are summed as vectors because plain averaging fails at the wrap: 170 and -170
        // degrees must give 180, not 0. Low coherence makes a window count for less.
        sin_sum += static_cast<double>(w.coherence) * std::sin(angle);
        cos_sum += static_cast<double>(w.coherence) * std::cos(angle);
    }
    s.direction = std::atan2(sin_sum, cos_sum);
    return s;
}

}  // namespace quorbel::art::mosaic
