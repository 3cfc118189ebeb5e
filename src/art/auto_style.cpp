#include "art/auto_style.h"

#include <algorithm>
#include <cstdint>

#include "common/hash.h"

namespace quorbel::art {

namespace {

// How far a feature lies from its usual value, in spreads, held to +-2.5 so
// that no single feature decides alone.
double z(double x, double mean, double spread) { return std::min(2.5, std::max(-2.5, (x - mean) / spread)); }

// A small per-input nudge in [-0.9, 0.9), so close calls differ between inputs.
double jitter(std::uint64_t identity_seed, std::uint64_t salt) {
    const double unit = static_cast<double>(splitmix64(identity_seed ^ salt) >> 11) * 0x1.0p-53;
    return (unit - 0.5) * 1.8;
}

}  // namespace

std::array<double, 4> style_scores(const analysis::Genome& g) {
    const std::uint64_t id = g.identity_seed;
    return {
        z(g.entropy, 0.63, 0.08) + z(g.code_share, 0.45, 0.15) + jitter(id, 0xF1),
        z(g.repeat_share, 0.05, 0.05) + z(g.import_richness, 0.60, 0.20) + jitter(id, 0x0B),
        z(g.printable_share, 0.32, 0.15) + z(g.string_density, 0.32, 0.30) + jitter(id, 0x57),
        z(g.region_richness, 0.55, 0.15) + z(g.entropy_spread, 0.60, 0.20) + jitter(id, 0x30),
    };
}

Style best_style(const std::array<double, 4>& scores) {
    // Only a strictly greater score replaces the best so far.
    std::size_t best = 0;
    for (std::size_t k = 1; k < scores.size(); ++k) {
        if (scores[k] > scores[best]) best = k;
    }
    return static_cast<Style>(best + 1);
}

Style resolve_style(const analysis::Genome& genome, Style style) {
    return style == Style::Auto ? best_style(style_scores(genome)) : style;
}

}  // namespace quorbel::art
