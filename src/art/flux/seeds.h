#pragma once
// Where strands start: a coarse jittered grid of wide seeds, placed roughly
// widest first, and a finer grid of thin seeds in random order that fill
// the gaps between them.
#include <cstdint>
#include <vector>

#include "analysis/genome.h"
#include "art/flux/flux_field.h"
#include "art/flux/hilbert_grid.h"
#include "art/rng.h"

namespace quorbel::art::flux {

// A cell whose zero share exceeds this counts as empty.
inline constexpr double EMPTY_CELL = 0.82;

struct FluxSeed {
    double x = 0;
    double y = 0;
    double width = 0;
    double priority = 0;
};

struct FineSeed {
    double x = 0;
    double y = 0;
    double priority = 0;  // uniform in [0, 1)
};

// 1.15 - 0.4 x size_scale: larger files get finer strands and denser seeds.
double size_factor(const analysis::Genome& genome);

// The Hilbert cell under a point of the field.
const HilbertCell& cell_at(const HilbertGrid& grid, const FieldBounds& bounds, double x, double y);

// Seed grid positions across and down the field for a grid spacing.
struct SeedLattice {
    std::uint64_t cols = 0;
    std::uint64_t rows = 0;
};

SeedLattice seed_lattice(const FieldBounds& bounds, double spacing);

// The first-pass seeds, sorted by priority, highest first.
std::vector<FluxSeed> first_pass_seeds(const HilbertGrid& grid, const FieldBounds& bounds, double k, ArtRng& stream);

// The second-pass seeds, sorted by their random priority, lowest first.
std::vector<FineSeed> second_pass_seeds(const analysis::Genome& genome, const FieldBounds& bounds, double k,
                                        ArtRng& stream);

// The chance that a second-pass grid position gets a seed.
double second_pass_keep(double genome_entropy);

// The first-pass width of a seed's cell, before the size factor and the
// wide-strand factor.
double first_pass_base_width(const HilbertCell& cell);

// The width of a second-pass strand from its cell.
double second_pass_width(const HilbertCell& cell, double k);

}  // namespace quorbel::art::flux
