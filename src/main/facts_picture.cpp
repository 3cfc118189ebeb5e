/*
 * Computes the geometry of the small picture without drawing: mean entropies for the sparkline and
 * the left and right edges of a region in the bar.
 */
#include "main/facts_picture.h"

#include <algorithm>
#include <cmath>

namespace quorbel::main {

std::vector<float> sparkline_samples(std::span<const analysis::WindowStat> windows, float width) {
    // At least one sample and one window are assumed, so neither divisor below can be zero.
    const float n = std::max(1.0f, std::floor(width));
    const float r = std::max(1.0f, static_cast<float>(windows.size()));
    const auto count = static_cast<std::size_t>(n);
    std::vector<float> samples(count, 0.0f);
    if (windows.empty()) return samples;
    for (std::size_t i = 0; i < count; ++i) {
        const float fi = static_cast<float>(i);
        const float a = std::floor(fi * r / n);
        // With 6 windows over 4 points, sample 1 averages windows 1 and 2. With 2 windows over 4
        // points, a + 1 keeps each range non-empty and the samples use windows 0, 0, 1, 1.
        const float b = std::min(r, std::max(a + 1.0f, std::floor((fi + 1.0f) * r / n)));
        const auto first = static_cast<std::size_t>(a);
        // A float can round a very large count upwards, so the end is also held to the real size.
        const auto end = std::min(static_cast<std::size_t>(b), windows.size());
        float sum = 0.0f;
        for (std::size_t k = first; k < end; ++k) sum += windows[k].entropy;
        samples[i] = end > first ? sum / static_cast<float>(end - first) : 0.0f;
    }
    return samples;
}

RegionSpanX region_span_x(const analysis::Region& region, std::uint64_t length, float left, float width) {
    // An empty file counts as one byte, which avoids a division by zero.
    const float len = static_cast<float>(std::max<std::uint64_t>(length, 1));
    const float x0 = left + static_cast<float>(region.offset) / len * width;
    // The end offset in u64 cannot overflow for a region inside the file;
    // saturate anyway so that a hostile record cannot wrap around.
    const std::uint64_t end = region.size > UINT64_MAX - region.offset ? UINT64_MAX : region.offset + region.size;
    const float x1 = std::max(x0 + 1.0f, left + static_cast<float>(end) / len * width);
    return {x0, x1};
}

}  // namespace quorbel::main
