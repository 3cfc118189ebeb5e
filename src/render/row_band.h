#pragma once
// A horizontal band of canvas rows: the unit in which one shape's drawing
// can be split over threads, each band getting the bits the whole-canvas
// drawing gives its pixels.
#include <cstdint>

namespace quorbel::render {

// Canvas rows, both ends included; empty when first > last.
struct RowBand {
    std::int64_t first = 0;
    std::int64_t last = -1;
};

// Every row of a canvas `height` rows high.
inline RowBand whole_rows(std::uint64_t height) { return {0, static_cast<std::int64_t>(height) - 1}; }

}  // namespace quorbel::render
