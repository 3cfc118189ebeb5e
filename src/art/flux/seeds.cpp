/*
 * Scatters strand seeds over the field in two passes, each walking a jittered lattice row by row
 * and then sorting the kept seeds by priority. The first pass sizes a seed from the Hilbert cell
 * under it; the second uses only the genome's overall entropy, to set its density. The draws a
 * position takes from the stream depend on earlier draws, so adding or reordering one changes the
 * seeds that follow.
 */
#include "art/flux/seeds.h"

#include <algorithm>
#include <cmath>

#include "common/saturate.h"

namespace quorbel::art::flux {

namespace {

constexpr double FIRST_CELL = 0.0095;
constexpr double SECOND_CELL = 0.0058;
// One seed in ten survives in an empty cell.
constexpr double EMPTY_KEEP = 0.9;
// About one first-pass strand in 22 is wide.
constexpr double WIDE_CHANCE = 0.045;
constexpr double WIDE_FACTOR = 1.9;

std::uint64_t grid_index(double v, std::uint64_t side) {
    // Clamping after the floor lets a point on the far bound read the last cell: with side 64,
    // 64.0 gives 63 and -0.2 gives 0.
    const std::int64_t i = saturating_cast<std::int64_t>(std::floor(v));
    return static_cast<std::uint64_t>(std::clamp<std::int64_t>(i, 0, static_cast<std::int64_t>(side) - 1));
}

}  // namespace

double size_factor(const analysis::Genome& genome) { return 1.15 - 0.4 * genome.size_scale; }

const HilbertCell& cell_at(const HilbertGrid& grid, const FieldBounds& bounds, double x, double y) {
    const double w = bounds.x1 - bounds.x0;
    const double h = bounds.y1 - bounds.y0;
    const auto n = static_cast<double>(grid.side);
    const std::uint64_t gx = grid_index((x - bounds.x0) / w * n, grid.side);
    const std::uint64_t gy = grid_index((y - bounds.y0) / h * n, grid.side);
    return grid.cells[gy * grid.side + gx];
}

SeedLattice seed_lattice(const FieldBounds& bounds, double spacing) {
    // Rounding down leaves a strip narrower than one spacing unseeded at the far edges: a width of
    // 1 at 0.0095 gives 105 columns.
    return {saturating_cast<std::uint64_t>(std::floor((bounds.x1 - bounds.x0) / spacing)),
            saturating_cast<std::uint64_t>(std::floor((bounds.y1 - bounds.y0) / spacing))};
}

double first_pass_base_width(const HilbertCell& cell) {
    // The clamp keeps the base of the power from going negative, which would give NaN. Entropy 1
    // without zeros gives 0.0026, entropy 0 with only zeros 0.0181.
    return cell.zero_share * 0.003 +
           (std::pow(std::min(1.0, std::max(0.0, 1.0 - cell.entropy)), 1.6) * 0.0125 + 0.0026);
}

double second_pass_width(const HilbertCell& cell, double k) { return ((1.0 - cell.entropy) * 0.0012 + 0.0015) * k; }

// Entropy 0.4 gives the minimum 0.12, 0.6 gives 0.44, and 0.9 reaches the cap of 1.
double second_pass_keep(double genome_entropy) { return std::min(1.0, std::max(0.12, (genome_entropy - 0.4) * 2.2)); }

std::vector<FluxSeed> first_pass_seeds(const HilbertGrid& grid, const FieldBounds& bounds, double k, ArtRng& stream) {
    const double c1 = FIRST_CELL * k;
    const SeedLattice lattice = seed_lattice(bounds, c1);
    std::vector<FluxSeed> seeds;
    for (std::uint64_t row = 0; row < lattice.rows; ++row) {
        for (std::uint64_t col = 0; col < lattice.cols; ++col) {
            const double u1 = stream.next_f64();
            const double u2 = stream.next_f64();
            // The jitter stays within 0.15 to 0.85 of a step, so neighbouring columns keep at
            // least 0.3 of a step between their seeds.
            const double x = ((0.7 * u1 + 0.15) + static_cast<double>(col)) * c1 + bounds.x0;
            const double y = ((0.7 * u2 + 0.15) + static_cast<double>(row)) * c1 + bounds.y0;
            const HilbertCell& c = cell_at(grid, bounds, x, y);
            // The survival value is drawn only for empty cells, because the left test
            // short-circuits.
            if (c.zero_share > EMPTY_CELL && stream.next_f64() < EMPTY_KEEP) continue;
            double w = first_pass_base_width(c) * k;
            if (stream.next_f64() < WIDE_CHANCE) w = w * WIDE_FACTOR;
            const double priority = w * (0.55 + stream.next_f64() * 0.8999999999999999);
            seeds.push_back({x, y, w, priority});
        }
    }
    std::stable_sort(seeds.begin(), seeds.end(),
                     [](const FluxSeed& a, const FluxSeed& b) { return a.priority > b.priority; });
    return seeds;
}

std::vector<FineSeed> second_pass_seeds(const analysis::Genome& genome, const FieldBounds& bounds, double k,
                                        ArtRng& stream) {
    const double c2 = SECOND_CELL * k;
    const SeedLattice lattice = seed_lattice(bounds, c2);
    const double keep = second_pass_keep(genome.entropy);
    std::vector<FineSeed> seeds;
    for (std::uint64_t row = 0; row < lattice.rows; ++row) {
        for (std::uint64_t col = 0; col < lattice.cols; ++col) {
            // A rejected position uses one draw, a kept one four.
            if (!(stream.next_f64() < keep)) continue;
            const double u2 = stream.next_f64();
            const double u3 = stream.next_f64();
            const double x = ((0.8 * u2 + 0.1) + static_cast<double>(col)) * c2 + bounds.x0;
            const double y = ((0.8 * u3 + 0.1) + static_cast<double>(row)) * c2 + bounds.y0;
            seeds.push_back({x, y, stream.next_f64()});
        }
    }
    // Stable, so equal priorities stay in lattice order.
    std::stable_sort(seeds.begin(), seeds.end(),
                     [](const FineSeed& a, const FineSeed& b) { return a.priority < b.priority; });
    return seeds;
}

}  // namespace quorbel::art::flux
