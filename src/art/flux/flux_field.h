#pragma once
// The landscape the strands flow over: two smoothed grids of the file's
// window statistics stretched over the field rectangle, and the scalars
// that shape the flow angle.
#include <cstdint>
#include <vector>

#include "analysis/genome.h"
#include "art/content_rect.h"
#include "art/flux/hilbert_grid.h"
#include "art/rng.h"

namespace quorbel::art::flux {

// The field lies this far inside the content rectangle on every side.
inline constexpr double FIELD_INSET = 0.012;
// Blur sigmas in cells: the flow grid (kernel radius 8), the entropy grid (4).
inline constexpr double FLOW_BLUR = 2.6;
inline constexpr double ENTROPY_BLUR = 1.2;
// Weight of the printable share in the flow grid's value.
inline constexpr double PRINTABLE_WEIGHT = 0.45;

// The field's rectangle in units: the content rectangle inset on every side.
using FieldBounds = ContentRect;

struct FluxField {
    FieldBounds bounds;
    std::uint64_t side = 0;
    std::vector<double> flow_grid;     // blurred entropy + 0.45 x printable share
    std::vector<double> entropy_grid;  // blurred entropy
    double base_angle = 0;             // radians
    double curl = 0;
    double wiggle = 0;
    std::uint64_t noise_seed = 0;
};

// Builds the field over `grid`, drawing base_angle as the stream's next
// value (the first of the Flux stream).
FluxField build_flux_field(const analysis::Genome& genome, const ContentRect& rect, const HilbertGrid& grid,
                           ArtRng& stream);

}  // namespace quorbel::art::flux
