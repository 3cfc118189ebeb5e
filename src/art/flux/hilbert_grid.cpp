/*
 * Folds the file's windows, a one-dimensional sequence, into a square grid along a Hilbert curve,
 * so that cells next to each other on the curve hold neighbouring parts of the file.
 * hilbert_feature_grid cuts the windows into one range per cell and summarises each, and
 * hilbert_point says where the cell goes.
 */
#include "art/flux/hilbert_grid.h"

#include <algorithm>
#include <span>
#include <utility>

namespace quorbel::art::flux {

namespace {

// The region that most windows of the range lie in; among equal counts the
// one first seen last wins.
std::uint64_t most_frequent_region(std::span<const analysis::WindowStat> windows) {
    struct Tally {
        std::uint16_t region;
        std::uint64_t count;
    };
    // A cell covers a handful of windows (four at most for the largest
    // files), so a short list in first-seen order is all the counting needs.
    std::vector<Tally> tallies;
    for (const analysis::WindowStat& w : windows) {
        const auto it =
            std::find_if(tallies.begin(), tallies.end(), [&](const Tally& t) { return t.region == w.region; });
        if (it == tallies.end()) {
            tallies.push_back({w.region, 1});
        } else {
            ++it->count;
        }
    }
    std::uint64_t best = 0;
    std::uint64_t best_count = 0;
    for (const Tally& t : tallies) {
        // With >= a later tally replaces an equal one: regions 3, 5, 5, 3 give 5. An empty range
        // gives 0.
        if (t.count >= best_count) {
            best = t.region;
            best_count = t.count;
        }
    }
    return best;
}

}  // namespace

// Each round takes two bits of the index, lowest first, and doubles the solved square. side must
// be a power of two and index below side x side. For side 2 the order is (0,0), (0,1), (1,1),
// (1,0).
GridPosition hilbert_point(std::uint64_t index, std::uint64_t side) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::uint64_t t = index;
    for (std::uint64_t s = 1; s < side; s *= 2) {
        const std::uint64_t rx = (t >> 1) & 1;
        const std::uint64_t ry = (t ^ rx) & 1;
        // Turns the smaller square before it is shifted into its quadrant; x and y are still below
        // s here, so s - 1 - x cannot wrap.
        if (ry == 0) {
            if (rx == 1) {
                x = s - 1 - x;
                y = s - 1 - y;
            }
            std::swap(x, y);
        }
        x += s * rx;
        y += s * ry;
        t >>= 2;
    }
    return {x, y};
}

HilbertGrid hilbert_feature_grid(const analysis::Genome& genome, std::uint32_t order) {
    const std::uint64_t side = std::uint64_t{1} << order;
    const std::uint64_t n = side * side;
    const std::span<const analysis::WindowStat> windows = genome.windows;
    const std::uint64_t d = windows.size();
    HilbertGrid grid{std::vector<HilbertCell>(n), side};
    for (std::uint64_t i = 0; i < n; ++i) {
        // Multiplying before dividing spreads the remainder: 10 windows over 4 cells start at 0,
        // 2, 5 and 7.
        const std::uint64_t lo = d * i / n;
        // At least one window per cell, so with fewer windows than cells they repeat: 2 windows
        // over 4 cells give 0, 0, 1, 1. Only a genome without windows leaves the range empty.
        const std::uint64_t hi = std::min(std::max(d * (i + 1) / n, lo + 1), d);
        const std::span<const analysis::WindowStat> range =
            lo < hi ? windows.subspan(lo, hi - lo) : std::span<const analysis::WindowStat>{};
        // Zero for an empty range, but then the loop below does not run and nothing is divided by
        // it.
        const auto k = static_cast<double>(range.size());
        HilbertCell cell;
        for (const analysis::WindowStat& w : range) {
            cell.entropy += static_cast<double>(w.entropy) / k;
            cell.zero_share += static_cast<double>(w.zero_share) / k;
            cell.printable_share += static_cast<double>(w.printable_share) / k;
            cell.mean_byte += static_cast<double>(w.mean_byte) / k;
        }
        cell.region = most_frequent_region(range);
        const GridPosition at = hilbert_point(i, side);
        grid.cells[at.y * side + at.x] = cell;
    }
    return grid;
}

}  // namespace quorbel::art::flux
