#pragma once
// Square grids of numbers (side x side values, row-major, row 0 at the top):
// the smoothing and the sampling that turn the Hilbert grid into fields.
#include <cstdint>
#include <span>
#include <vector>

namespace quorbel::art::flux {

// A separable Gaussian blur with kernel radius ceil(3 sigma); indices past
// the edges read the edge cell. Sigma <= 0 gives a copy.
std::vector<double> gaussian_blur_grid(std::span<const double> values, std::uint64_t side, double sigma);

// The bilinear sample at (u, v), fractions of the grid's extent with u
// along the columns and v along the rows. Cell centres sit at (i + 0.5) /
// side and a point beyond the outermost centres reads the edge.
double sample_grid_bilinear(std::span<const double> values, std::uint64_t side, double u, double v);

}  // namespace quorbel::art::flux
