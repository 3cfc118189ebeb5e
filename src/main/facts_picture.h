#pragma once
// The facts card's small picture of the file: an entropy sparkline over a
// bar of the regions laid out by file offset, computed in f32 points.
#include <span>
#include <vector>

#include "analysis/genome.h"

namespace quorbel::main {

// The picture's height, and where the sparkline's baseline and the region
// bar lie below its top.
constexpr float FACTS_PICTURE_HEIGHT = 46.0f;
constexpr float SPARKLINE_BASELINE = 30.0f;
constexpr float REGION_BAR_TOP = 34.0f;
constexpr float REGION_BAR_BOTTOM = 44.0f;

// One mean entropy per point of width: max(1, floor(width)) samples, sample
// i averaging the windows floor(i R / n) up to (at least one past it)
// floor((i + 1) R / n) of R windows. A narrow file repeats windows, so the
// line shows steps.
std::vector<float> sparkline_samples(std::span<const analysis::WindowStat> windows, float width);

struct RegionSpanX {
    float x0 = 0;
    float x1 = 0;
};

// A region's horizontal extent in a bar from left to left + width, at least
// one point wide so that an empty or tiny region still shows.
RegionSpanX region_span_x(const analysis::Region& region, std::uint64_t length, float left, float width);

}  // namespace quorbel::main
