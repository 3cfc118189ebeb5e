#pragma once
// Two-dimensional gradient noise on the integer lattice, about -1..1 and 0
// at every lattice point; the paper grain layers it, and the flow fields of
// the art steer by it.
#include <cstdint>

namespace quorbel::render {

double gradient_noise(double x, double y, std::uint64_t seed);

// gradient_noise along one row of constant y, for passes that sample many x
// per row: the y half of the lattice hashes is worked out once, and a
// cell's corner gradients are kept until x leaves the cell. Gives exactly
// gradient_noise(x, y, seed).
class NoiseRow {
public:
    NoiseRow(double y, std::uint64_t seed);

    double operator()(double x);

private:
    void enter_cell(std::int64_t ix);

    std::uint64_t seed_;
    std::uint64_t hy0_;
    std::uint64_t hy1_;
    double fy_;
    double sy_;
    std::int64_t ix_ = 0;
    bool have_cell_ = false;
    // Corner gradients of the current cell: (ix, iy), (ix+1, iy), (ix, iy+1), (ix+1, iy+1).
    double g00x_ = 0, g00y_ = 0, g10x_ = 0, g10y_ = 0, g01x_ = 0, g01y_ = 0, g11x_ = 0, g11y_ = 0;
};

}  // namespace quorbel::render
