/*
 * Sums a base angle, a turn read from the flow grid, a slow noise and a fast noise gated by
 * entropy. The walk classes carry noise state from point to point, while the free functions build
 * a fresh walk per call. FlowWalk holds a reference to the field, which must outlive it.
 */
#include "art/flux/flow.h"

#include <algorithm>

#include "art/flux/scalar_grid.h"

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

double flux_noise(double x, double y, std::uint64_t seed) { return FluxNoiseWalk(seed)(x, y); }

FluxNoiseWalk::FluxNoiseWalk(std::uint64_t seed)
    : octave0_(seed), octave1_(seed + OCTAVE_SEED_STEP), octave2_(seed + 2 * OCTAVE_SEED_STEP) {}

double FluxNoiseWalk::operator()(double x, double y) {
    constexpr double f1 = OCTAVE_FACTOR;
    constexpr double f2 = OCTAVE_FACTOR * OCTAVE_FACTOR;
    double sum = 0.0;
    sum += octave0_(x, y) * 0.5;
    sum += octave1_(x * f1, y * f1) * 0.25;
    sum += octave2_(x * f2, y * f2) * 0.125;
    return sum;
}

FlowWalk::FlowWalk(const FluxField& field)
    : field_(field), fine_(field.noise_seed ^ FINE_SEED), coarse_(field.noise_seed) {}

double FlowWalk::operator()(double x, double y) {
    const FluxField& field = field_;
    const FieldBounds& b = field.bounds;
    // The bounds need a width and height other than zero.
    const double u = (x - b.x0) / (b.x1 - b.x0);
    const double v = (y - b.y0) / (b.y1 - b.y0);
    const double a = sample_grid_bilinear(field.flow_grid, field.side, u, v);
    const double e = sample_grid_bilinear(field.entropy_grid, field.side, u, v);
    const double fine = fine_(u * FINE_FREQUENCY, v * FINE_FREQUENCY);
    const double coarse = coarse_(u * COARSE_FREQUENCY, v * COARSE_FREQUENCY);
    // Turbulence only where the smoothed entropy exceeds 0.86.
    const double q = std::min(1.0, std::max(0.0, (e - 0.86) / 0.14));
    return (fine / NOISE_NORM) * (q * q * 2.6) +
           ((coarse / NOISE_NORM) * field.wiggle + ((field.curl * TWO_PI) * a + field.base_angle));
}

double flow_angle(const FluxField& field, double x, double y) { return FlowWalk(field)(x, y); }

}  // namespace quorbel::art::flux
