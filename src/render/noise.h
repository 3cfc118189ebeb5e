#pragma once
// Two-dimensional gradient noise on the integer lattice, about -1..1 and 0
// at every lattice point; the paper grain layers it, and the flow fields of
// the art steer by it.
#include <cstdint>

namespace quorbel::render {

double gradient_noise(double x, double y, std::uint64_t seed);

namespace detail {

// The corner dot products blended by the faded fractions, scaled to about -1..1.
inline double noise_blend(double d00, double d10, double d01, double d11, double sx, double sy) {
    const double a = d00 + (d10 - d00) * sx;
    const double b = d01 + (d11 - d01) * sx;
    return (a + (b - a) * sy) * 1.414;
}

}  // namespace detail

// The x half of a gradient_noise evaluation, which passes sampling a grid
// share between all rows.
struct NoiseColumn {
    std::int64_t ix = 0;
    double fx = 0.0;
    double fx_minus_1 = 0.0;
    double sx = 0.0;  // fade(fx)
};

NoiseColumn noise_column(double x);

// gradient_noise along one row of constant y, for passes that sample many x
// per row: the y half of the lattice hashes and products is worked out once,
// and a cell's corner terms are kept until x leaves the cell. Gives exactly
// gradient_noise(x, y, seed).
class NoiseRow {
public:
    NoiseRow(double y, std::uint64_t seed);

    double operator()(const NoiseColumn& c) {
        if (!have_cell_ || c.ix != ix_) enter_cell(c.ix);
        const double d00 = g00x_ * c.fx + p00_;
        const double d10 = g10x_ * c.fx_minus_1 + p10_;
        const double d01 = g01x_ * c.fx + p01_;
        const double d11 = g11x_ * c.fx_minus_1 + p11_;
        return detail::noise_blend(d00, d10, d01, d11, c.sx, sy_);
    }

    double operator()(double x) { return (*this)(noise_column(x)); }

private:
    void enter_cell(std::int64_t ix);

    std::uint64_t seed_;
    std::uint64_t hy0_;
    std::uint64_t hy1_;
    double fy_;
    double fy_minus_1_;
    double sy_;
    std::int64_t ix_ = 0;
    bool have_cell_ = false;
    // Of the current cell's corners (ix, iy), (ix+1, iy), (ix, iy+1),
    // (ix+1, iy+1): the gradients' x components and the y products
    // gy·fy or gy·(fy - 1), which do not change along the row.
    double g00x_ = 0, g10x_ = 0, g01x_ = 0, g11x_ = 0;
    double p00_ = 0, p10_ = 0, p01_ = 0, p11_ = 0;
};

// gradient_noise of one seed at a run of nearby points, as a streamline
// samples it: the corner gradients of a cell are kept until a point falls
// in another cell. Gives exactly gradient_noise(x, y, seed).
class NoiseWalk {
public:
    explicit NoiseWalk(std::uint64_t seed) : seed_(seed) {}

    double operator()(double x, double y);

private:
    void enter_cell(std::int64_t ix, std::int64_t iy);

    std::uint64_t seed_;
    std::int64_t ix_ = 0;
    std::int64_t iy_ = 0;
    bool have_cell_ = false;
    // The x and y components of the gradients at the corners (ix, iy),
    // (ix+1, iy), (ix, iy+1), (ix+1, iy+1).
    double g00x_ = 0, g00y_ = 0, g10x_ = 0, g10y_ = 0, g01x_ = 0, g01y_ = 0, g11x_ = 0, g11y_ = 0;
};

}  // namespace quorbel::render
