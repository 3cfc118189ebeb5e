/*
 * Condenses a genome into the field strands follow, blurring its cell values twice: widely for the
 * flow, tightly for entropy. It draws exactly one random value, so this call must keep its place
 * among the stream's other users.
 */
#include "art/flux/flux_field.h"

#include "art/flux/scalar_grid.h"

namespace quorbel::art::flux {

FluxField build_flux_field(const analysis::Genome& genome, const ContentRect& rect, const HilbertGrid& grid,
                           ArtRng& stream) {
    FluxField field;
    field.bounds = {rect.x0 + FIELD_INSET, rect.y0 + FIELD_INSET, rect.x1 - FIELD_INSET, rect.y1 - FIELD_INSET};
    field.side = grid.side;
    std::vector<double> values;
    values.reserve(grid.cells.size());
    for (const HilbertCell& c : grid.cells) values.push_back(c.entropy + PRINTABLE_WEIGHT * c.printable_share);
    field.flow_grid = gaussian_blur_grid(values, grid.side, FLOW_BLUR);
    values.clear();
    for (const HilbertCell& c : grid.cells) values.push_back(c.entropy);
    field.entropy_grid = gaussian_blur_grid(values, grid.side, ENTROPY_BLUR);
    // A spread of 0 gives 1.95 and a spread of 1 gives 0.85, so a smaller spread means more curl.
    field.curl = (1.0 - genome.entropy_spread) * 1.1 + 0.85;
    field.base_angle = stream.next_f64() * 6.283185307179586;
    field.wiggle = genome.high_share * 0.3 + 0.2;
    field.noise_seed = genome.digest_seed;
    return field;
}

}  // namespace quorbel::art::flux
