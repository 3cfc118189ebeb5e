/*
 * Finds the lattice cell of a point, picks a unit gradient at each of its four corners from a hash
 * of corner and seed, and blends the corners' dot products with the offsets to the point. A walk
 * keeps the gradients of its last cell, while a row fixes all that depends on y at construction
 * and takes the x part from a column. Both use the same hash, fade and blend, so a change to one
 * path must be matched in the other.
 */
#include "render/noise.h"

#include <cmath>

#include "common/hash.h"
#include "common/saturate.h"
#include "render/position_hash.h"

namespace quorbel::render {

namespace {

constexpr std::uint64_t G = POSITION_X_MULTIPLIER;
constexpr std::uint64_t C2 = POSITION_Y_MULTIPLIER;

struct Gradient {
    double x;
    double y;
};

// Sixteen unit vectors at steps of 22.5 degrees, written to seven decimals.
constexpr Gradient GRADIENTS[16] = {
    {1.0, 0.0},  {0.9238795, 0.3826834},   {0.7071068, 0.7071068},   {0.3826834, 0.9238795},
    {0.0, 1.0},  {-0.3826834, 0.9238795},  {-0.7071068, 0.7071068},  {-0.9238795, 0.3826834},
    {-1.0, 0.0}, {-0.9238795, -0.3826834}, {-0.7071068, -0.7071068}, {-0.3826834, -0.9238795},
    {0.0, -1.0}, {0.3826834, -0.9238795},  {0.7071068, -0.7071068},  {0.9238795, -0.3826834},
};

// The top four hash bits index the sixteen gradients: a hash starting with hex C picks entry 12,
// (0, -1).
const Gradient& corner(std::uint64_t seed, std::uint64_t hx, std::uint64_t hy) {
    return GRADIENTS[splitmix64(seed ^ hx ^ hy) >> 60];
}

// Runs from 0 to 1 with zero slope and curvature at both ends, so neighbouring cells join without
// a crease; fade(0.25) is about 0.104.
double fade(double t) { return ((6.0 * t - 15.0) * t + 10.0) * (t * t * t); }

}  // namespace

double gradient_noise(double x, double y, std::uint64_t seed) { return NoiseWalk(seed)(x, y); }

double NoiseWalk::operator()(double x, double y) {
    const double flx = std::floor(x);
    const double fly = std::floor(y);
    const std::int64_t ix = saturating_cast<std::int64_t>(flx);
    const std::int64_t iy = saturating_cast<std::int64_t>(fly);
    // The flag matters for a first point in cell (0, 0), which equals the initial indices.
    if (!have_cell_ || ix != ix_ || iy != iy_) enter_cell(ix, iy);
    // Floor keeps the fraction non-negative left of zero: x = -0.25 lies in cell -1 with fx =
    // 0.75.
    const double fx = x - flx;
    const double fy = y - fly;
    const double d00 = g00x_ * fx + g00y_ * fy;
    const double d10 = g10x_ * (fx - 1.0) + g10y_ * fy;
    const double d01 = g01x_ * fx + g01y_ * (fy - 1.0);
    const double d11 = g11x_ * (fx - 1.0) + g11y_ * (fy - 1.0);
    return detail::noise_blend(d00, d10, d01, d11, fade(fx), fade(fy));
}

void NoiseWalk::enter_cell(std::int64_t ix, std::int64_t iy) {
    // Unsigned products wrap, so negative cells are well defined and hx0 + G equals the next
    // cell's own hx0; shared corners therefore get the same gradient.
    const auto hx0 = static_cast<std::uint64_t>(ix) * G;
    const auto hy0 = static_cast<std::uint64_t>(iy) * C2;
    const std::uint64_t hx1 = hx0 + G;
    const std::uint64_t hy1 = hy0 + C2;
    const Gradient& g00 = corner(seed_, hx0, hy0);
    const Gradient& g10 = corner(seed_, hx1, hy0);
    const Gradient& g01 = corner(seed_, hx0, hy1);
    const Gradient& g11 = corner(seed_, hx1, hy1);
    g00x_ = g00.x, g00y_ = g00.y, g10x_ = g10.x, g10y_ = g10.y;
    g01x_ = g01.x, g01y_ = g01.y, g11x_ = g11.x, g11y_ = g11.y;
    ix_ = ix;
    iy_ = iy;
    have_cell_ = true;
}

// Nothing here depends on the seed, so a column also serves rows of different seeds.
NoiseColumn noise_column(double x) {
    const double flx = std::floor(x);
    const double fx = x - flx;
    return {saturating_cast<std::int64_t>(flx), fx, fx - 1.0, fade(fx)};
}

NoiseRow::NoiseRow(double y, std::uint64_t seed) : seed_(seed) {
    const double fly = std::floor(y);
    hy0_ = static_cast<std::uint64_t>(saturating_cast<std::int64_t>(fly)) * C2;
    hy1_ = hy0_ + C2;
    fy_ = y - fly;
    fy_minus_1_ = fy_ - 1.0;
    sy_ = fade(fy_);
}

void NoiseRow::enter_cell(std::int64_t ix) {
    const std::uint64_t hx0 = static_cast<std::uint64_t>(ix) * G;
    const std::uint64_t hx1 = hx0 + G;
    const Gradient& g00 = corner(seed_, hx0, hy0_);
    const Gradient& g10 = corner(seed_, hx1, hy0_);
    const Gradient& g01 = corner(seed_, hx0, hy1_);
    const Gradient& g11 = corner(seed_, hx1, hy1_);
    g00x_ = g00.x, g10x_ = g10.x, g01x_ = g01.x, g11x_ = g11.x;
    // With fy = 0.25, a gradient (0, 1) contributes 0.25 at a lower corner and -0.75 at an upper
    // one.
    p00_ = g00.y * fy_;
    p10_ = g10.y * fy_;
    p01_ = g01.y * fy_minus_1_;
    p11_ = g11.y * fy_minus_1_;
    ix_ = ix;
    have_cell_ = true;
}

}  // namespace quorbel::render
