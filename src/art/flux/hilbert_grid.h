#pragma once
// The input laid out on a square grid along a Hilbert curve: consecutive
// windows of the file fill neighbouring cells, so the file's neighbourhoods
// stay neighbourhoods on the canvas.
#include <cstdint>
#include <vector>

#include "analysis/genome.h"

namespace quorbel::art::flux {

// Flux's grid is 2^6 = 64 cells on a side.
inline constexpr std::uint32_t HILBERT_ORDER = 6;

// The window statistics of one cell, averaged over the windows it covers.
struct HilbertCell {
    double entropy = 0;
    double zero_share = 0;
    double printable_share = 0;
    double mean_byte = 0;
    std::uint64_t region = 0;  // the most frequent region index among the windows
};

struct HilbertGrid {
    std::vector<HilbertCell> cells;  // side x side, row-major, row 0 at the top
    std::uint64_t side = 0;
};

struct GridPosition {
    std::uint64_t x = 0;
    std::uint64_t y = 0;

    friend bool operator==(const GridPosition&, const GridPosition&) = default;
};

// Point number `index` of the Hilbert curve on a side x side grid (side a
// power of two): point 0 at the top-left cell, the last at the top-right.
GridPosition hilbert_point(std::uint64_t index, std::uint64_t side);

// Cell i along the curve averages the windows floor(d i / N) up to
// floor(d (i + 1) / N) (at least one; cells share windows when the file has
// fewer windows than cells).
HilbertGrid hilbert_feature_grid(const analysis::Genome& genome, std::uint32_t order);

}  // namespace quorbel::art::flux
