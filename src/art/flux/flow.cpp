#include "art/flux/flow.h"

#include <algorithm>

#include "art/flux/scalar_grid.h"
#include "render/noise.h"

namespace quorbel::art::flux {

namespace {

constexpr double OCTAVE_FACTOR = 2.03;
constexpr std::uint64_t OCTAVE_SEED_STEP = 40503;
constexpr double NOISE_NORM = 0.875;  // the octave weights' sum
constexpr double FINE_FREQUENCY = 5.5;
constexpr std::uint64_t FINE_SEED = 0x5707;
constexpr double COARSE_FREQUENCY = 1.8;
constexpr double TWO_PI = 6.283185307179586;

}  // namespace

double flux_noise(double x, double y, std::uint64_t seed) {
    constexpr double f1 = OCTAVE_FACTOR;
    constexpr double f2 = OCTAVE_FACTOR * OCTAVE_FACTOR;
    double sum = 0.0;
    sum += render::gradient_noise(x, y, seed) * 0.5;
    sum += render::gradient_noise(x * f1, y * f1, seed + OCTAVE_SEED_STEP) * 0.25;
    sum += render::gradient_noise(x * f2, y * f2, seed + 2 * OCTAVE_SEED_STEP) * 0.125;
    return sum;
}

double flow_angle(const FluxField& field, double x, double y) {
    const FieldBounds& b = field.bounds;
    const double u = (x - b.x0) / (b.x1 - b.x0);
    const double v = (y - b.y0) / (b.y1 - b.y0);
    const double a = sample_grid_bilinear(field.flow_grid, field.side, u, v);
    const double e = sample_grid_bilinear(field.entropy_grid, field.side, u, v);
    const double fine = flux_noise(u * FINE_FREQUENCY, v * FINE_FREQUENCY, field.noise_seed ^ FINE_SEED);
    const double coarse = flux_noise(u * COARSE_FREQUENCY, v * COARSE_FREQUENCY, field.noise_seed);
    // Turbulence only where the smoothed entropy exceeds 0.86.
    const double q = std::min(1.0, std::max(0.0, (e - 0.86) / 0.14));
    return (fine / NOISE_NORM) * (q * q * 2.6) +
           ((coarse / NOISE_NORM) * field.wiggle + ((field.curl * TWO_PI) * a + field.base_angle));
}

}  // namespace quorbel::art::flux
