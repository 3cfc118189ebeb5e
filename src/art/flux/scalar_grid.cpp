/*
 * Smooths a square grid and reads it back at fractional positions. The blur runs along the rows
 * into a temporary grid, then down that grid's columns, which takes far fewer products than a full
 * square kernel. Both functions expect side x side values and hold positions past the border to
 * the edge cells.
 */
#include "art/flux/scalar_grid.h"

#include <algorithm>
#include <cmath>

#include "common/saturate.h"

namespace quorbel::art::flux {

std::vector<double> gaussian_blur_grid(std::span<const double> values, std::uint64_t side, double sigma) {
    std::vector<double> out(values.begin(), values.end());
    // Written as a negation so that a sigma that is not a number also returns the copy.
    if (!(sigma > 0.0) || side == 0) return out;
    const auto r = saturating_cast<std::int64_t>(std::ceil(3.0 * sigma));
    std::vector<double> kernel;
    double total = 0.0;
    for (std::int64_t j = -r; j <= r; ++j) {
        const double k = std::exp(-static_cast<double>(j * j) / ((sigma + sigma) * sigma));
        kernel.push_back(k);
        // The kernel is cut off at radius r, so dividing by the actual sum keeps a constant grid
        // constant.
        total += k;
    }
    const auto n = static_cast<std::int64_t>(side);
    // Clamps while still signed, because c + j drops below zero near the first cell: -3 reads cell
    // 0.
    const auto at = [n](std::int64_t c) { return static_cast<std::uint64_t>(std::clamp<std::int64_t>(c, 0, n - 1)); };
    std::vector<double> temporary(values.size());
    for (std::uint64_t row = 0; row < side; ++row) {
        const double* in = values.data() + row * side;
        for (std::int64_t c = 0; c < n; ++c) {
            double sum = 0.0;
            for (std::int64_t j = -r; j <= r; ++j) sum += in[at(c + j)] * kernel[static_cast<std::uint64_t>(j + r)];
            temporary[row * side + static_cast<std::uint64_t>(c)] = sum / total;
        }
    }
    for (std::int64_t row = 0; row < n; ++row) {
        for (std::uint64_t c = 0; c < side; ++c) {
            double sum = 0.0;
            for (std::int64_t j = -r; j <= r; ++j) {
                sum += temporary[at(row + j) * side + c] * kernel[static_cast<std::uint64_t>(j + r)];
            }
            out[static_cast<std::uint64_t>(row) * side + c] = sum / total;
        }
    }
    return out;
}

double sample_grid_bilinear(std::span<const double> values, std::uint64_t side, double u, double v) {
    const auto n = static_cast<double>(side);
    // max(0, .) first, so a coordinate that is not a number reads the edge.
    const double fx = std::min(std::max(0.0, u * n - 0.5), n - 1.0);
    const double fy = std::min(std::max(0.0, v * n - 0.5), n - 1.0);
    const double flx = std::floor(fx);
    const double fly = std::floor(fy);
    const auto ix = static_cast<std::uint64_t>(flx);
    const auto iy = static_cast<std::uint64_t>(fly);
    // In the last column the right neighbour is the column itself, so the read stays within the
    // row.
    const std::uint64_t ix1 = std::min(ix + 1, side - 1);
    const std::uint64_t iy1 = std::min(iy + 1, side - 1);
    // With side 64, u = 0.5 gives fx = 31.5, so tx = 0.5 mixes columns 31 and 32 equally.
    const double tx = fx - flx;
    const double ty = fy - fly;
    const double* row0 = values.data() + iy * side;
    const double* row1 = values.data() + iy1 * side;
    const double top = (1.0 - tx) * row0[ix] + row0[ix1] * tx;
    const double bottom = row1[ix] * (1.0 - tx) + tx * row1[ix1];
    return (1.0 - ty) * top + ty * bottom;
}

}  // namespace quorbel::art::flux
