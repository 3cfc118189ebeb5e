#pragma once
// The facts card: what the loaded input is, a small picture of its bytes
// and a grid of its numbers.
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "analysis/genome.h"
#include "art/settings.h"

namespace quorbel::main {

// The card's body, inside the frame the side panel gives it. The region bar
// is coloured by the palette of the current choice and variation.
void facts_card(const analysis::Genome& genome, art::PaletteChoice palette, std::uint32_t variation);

// The grid's rows as texts, in order: size, regions, imports, strings, the
// version when there is one, sha256.
std::vector<std::pair<std::string, std::string>> facts_rows(const analysis::Genome& genome);

// The description, then " · " and the architecture when there is one.
std::string format_line(const analysis::Genome& genome);

// The card's small picture of the file is an entropy sparkline over a bar
// of the regions laid out by file offset, computed in f32 points.
//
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
