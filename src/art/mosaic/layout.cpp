#include "art/mosaic/layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "art/mosaic/tile_stats.h"
#include "common/saturate.h"

namespace quorbel::art::mosaic {

namespace {

using analysis::Genome;
using analysis::WindowStat;

// Region cuts go on while the range spans several regions, up to this depth.
constexpr std::uint32_t REGION_CUT_DEPTH = 39;
// Inside one region, content cuts stop past this depth.
constexpr std::uint32_t CONTENT_CUT_DEPTH = 17;

// Cuts the rectangle across its longer side at fraction f (vertical when it
// is at least as wide as high).
std::pair<TileRect, TileRect> cut_rect(const TileRect& r, double f) {
    const double w = r.x1 - r.x0;
    const double h = r.y1 - r.y0;
    if (w >= h) {
        const double x = r.x0 + f * w;
        return {{r.x0, r.y0, x, r.y1}, {x, r.y0, r.x1, r.y1}};
    }
    const double y = r.y0 + f * h;
    return {{r.x0, r.y0, r.x1, y}, {r.x0, y, r.x1, r.y1}};
}

struct Cut {
    std::uint64_t offset = 0;
    double fraction = 0.5;
};

// Between two runs of regions, where the 0.8 powers of their overlaps with
// [start, end) come closest to half each: small regions get more room than
// their bytes alone would give them.
Cut region_cut(const Genome& genome, std::uint64_t start, std::uint64_t end, std::uint64_t first, std::uint64_t last) {
    std::vector<double> weights;
    weights.reserve(last - first + 1);
    for (std::uint64_t i = first; i <= last; ++i) {
        const analysis::Region& r = genome.regions[i];
        const std::uint64_t hi = std::min(r.offset + std::min(r.size, UINT64_MAX - r.offset), end);
        const std::uint64_t lo = std::max(r.offset, start);
        const double overlap = hi > lo ? static_cast<double>(hi - lo) : 0.0;
        weights.push_back(std::pow(overlap, 0.8));
    }
    double m = 0.0;
    for (double w : weights) m += w;

    std::uint64_t best = 1;
    double best_share = 0.0;
    double best_distance = std::numeric_limits<double>::infinity();
    double c = 0.0;
    for (std::uint64_t k = 1; k < weights.size(); ++k) {
        c += weights[k - 1];
        const double distance = std::abs(c / m - 0.5);
        if (distance < best_distance) {
            best_distance = distance;
            best = k;
            best_share = c / m;
        }
    }
    return {genome.regions[first + best].offset, std::clamp(best_share, 0.02, 0.98)};
}

// Inside one region: the candidate fraction whose halves differ most in
// entropy and printable share, the golden and quarter cuts paying a small
// penalty against the centre.
Cut content_cut(const Genome& genome, std::uint64_t start, std::uint64_t end) {
    constexpr std::array<double, 5> fractions = {0.25, 0.382, 0.5, 0.618, 0.75};
    constexpr std::array<double, 5> penalties = {0.02, 0.00944, 0.0, 0.00944, 0.02};
    const auto len = static_cast<double>(end - start);
    const auto means = [&](std::uint64_t a, std::uint64_t b) {
        const auto windows = windows_under(genome, a, b);
        return std::pair{window_mean(windows, &WindowStat::entropy),
                         window_mean(windows, &WindowStat::printable_share)};
    };
    const auto offset_at = [&](double f) { return start + saturating_cast<std::uint64_t>(f * len); };
    Cut best{offset_at(0.5), 0.5};
    double best_score = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < fractions.size(); ++i) {
        const std::uint64_t cut = offset_at(fractions[i]);
        const auto [le, lp] = means(start, cut);
        const auto [re, rp] = means(cut, end);
        const double score = std::abs(le - re) + 0.5 * std::abs(lp - rp) - penalties[i];
        if (score > best_score) {
            best_score = score;
            best = {cut, fractions[i]};
        }
    }
    return best;
}

}  // namespace

void layout_tiles(const Genome& genome, std::uint64_t start, std::uint64_t end, TileRect rect, std::uint32_t depth,
                  std::vector<MosaicTile>& tiles) {
    if (start >= end) return;
    const std::uint64_t first = analysis::region_at(genome, start);
    const std::uint64_t last = analysis::region_at(genome, end - 1);

    Cut cut;
    if (depth <= REGION_CUT_DEPTH && first != last) {
        cut = region_cut(genome, start, end, first, last);
    } else {
        const std::span<const WindowStat> windows = windows_under(genome, start, end);
        const double mean = window_mean(windows, &WindowStat::entropy);
        const double variance = window_variance(windows, &WindowStat::entropy, mean);
        const double v = std::min(rect.x1 - rect.x0, rect.y1 - rect.y0);
        const double len = static_cast<double>(end - start);
        const bool calm = variance < static_cast<double>(depth) * 0.0009 + 0.0016 && v < 0.12;
        if (calm || len <= 2.0 * genome.window_size || depth > CONTENT_CUT_DEPTH || v < 0.026) {
            tiles.push_back({rect.x0, rect.y0, rect.x1, rect.y1, start, end, first});
            return;
        }
        cut = content_cut(genome, start, end);
    }
    const auto [a, b] = cut_rect(rect, cut.fraction);
    layout_tiles(genome, start, cut.offset, a, depth + 1, tiles);
    layout_tiles(genome, cut.offset, end, b, depth + 1, tiles);
}

}  // namespace quorbel::art::mosaic
