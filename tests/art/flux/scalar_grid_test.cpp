#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "art/flux/scalar_grid.h"

namespace quorbel::art::flux {
namespace {

TEST(GaussianBlurGrid, ConstantStaysConstantAndNonPositiveSigmaCopies) {
    const std::vector<double> flat(64 * 64, 0.625);
    for (const double sigma : {2.6, 1.2}) {
        for (const double v : gaussian_blur_grid(flat, 64, sigma)) ASSERT_NEAR(v, 0.625, 1e-15);
    }
    std::vector<double> ramp(16);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<double>(i * i);
    EXPECT_EQ(gaussian_blur_grid(ramp, 4, 0.0), ramp);
    EXPECT_EQ(gaussian_blur_grid(ramp, 4, -1.0), ramp);
}

TEST(GaussianBlurGrid, CornerSpikeSpreadsInwardWithinTheKernelRadius) {
    // sigma 2.6 has radius 8, sigma 1.2 radius 4. The clamped edge repeats
    // the spike, so the corner keeps more than any cell further in, and the
    // blur is the product of two one-dimensional passes.
    for (const auto& [sigma, radius] : {std::pair{2.6, 8u}, std::pair{1.2, 4u}}) {
        std::vector<double> spike(64 * 64, 0.0);
        spike[0] = 1.0;
        const std::vector<double> out = gaussian_blur_grid(spike, 64, sigma);
        for (std::uint64_t row = 0; row < 64; ++row) {
            for (std::uint64_t col = 0; col < 64; ++col) {
                const double v = out[row * 64 + col];
                if (row <= radius && col <= radius) {
                    ASSERT_GT(v, 0.0) << row << "," << col;
                    ASSERT_NEAR(v, out[row * 64] * out[col] / out[0], 1e-15);
                } else {
                    ASSERT_EQ(v, 0.0) << row << "," << col;
                }
            }
        }
        EXPECT_GT(out[0], out[1]);
        EXPECT_NEAR(out[1], out[64], 1e-15);  // symmetric in rows and columns
        // Away from the edges the weights sum to 1: an interior spike keeps
        // its mass, spread as the normalised kernel.
        std::vector<double> inner(64 * 64, 0.0);
        inner[32 * 64 + 32] = 1.0;
        const std::vector<double> spread = gaussian_blur_grid(inner, 64, sigma);
        double mass = 0.0;
        for (const double v : spread) mass += v;
        double weights = 0.0;
        for (std::int64_t j = -static_cast<std::int64_t>(radius); j <= static_cast<std::int64_t>(radius); ++j) {
            weights += std::exp(-static_cast<double>(j * j) / (2 * sigma * sigma));
        }
        EXPECT_NEAR(mass, 1.0, 1e-14);
        EXPECT_NEAR(spread[32 * 64 + 32], 1.0 / (weights * weights), 1e-15);
    }
}

TEST(SampleGridBilinear, CentresEdgesAndMidpoints) {
    const std::uint64_t n = 4;
    std::vector<double> g(n * n);
    for (std::uint64_t i = 0; i < g.size(); ++i) g[i] = static_cast<double>(i) * 1.5 + 0.25;
    const double c = 0.5 / static_cast<double>(n);
    EXPECT_EQ(sample_grid_bilinear(g, n, c, c), g[0]);
    EXPECT_EQ(sample_grid_bilinear(g, n, 0.0, 0.0), g[0]);
    EXPECT_EQ(sample_grid_bilinear(g, n, -3.0, -0.5), g[0]);
    EXPECT_EQ(sample_grid_bilinear(g, n, 1.0, 1.0), g[15]);
    EXPECT_EQ(sample_grid_bilinear(g, n, 7.0, -2.0), g[3]);
    EXPECT_EQ(sample_grid_bilinear(g, n, -1.0, 2.0), g[12]);
    EXPECT_EQ(sample_grid_bilinear(g, n, 1.0, c), g[3]);
    EXPECT_EQ(sample_grid_bilinear(g, n, std::nan(""), std::nan("")), g[0]);
    // Midway between the centres of (row 1, col 1) and (row 1, col 2).
    EXPECT_DOUBLE_EQ(sample_grid_bilinear(g, n, 0.5, 3 * c), (g[5] + g[6]) / 2.0);
    // Midway between rows 2 and 3 of column 0.
    EXPECT_DOUBLE_EQ(sample_grid_bilinear(g, n, c, 0.75), (g[8] + g[12]) / 2.0);
}

}  // namespace
}  // namespace quorbel::art::flux
