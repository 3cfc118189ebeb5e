#pragma once
// The flow angle of the field: it turns with the smoothed landscape of the
// file, meanders gently everywhere and grows turbulent only where the
// smoothed entropy is near its top.
#include <cstdint>

#include "art/flux/flux_field.h"
#include "render/noise.h"

namespace quorbel::art::flux {

// Three octaves of gradient noise, each at 2.03 times the frequency of the
// one before with half its weight; about -0.875..0.875.
double flux_noise(double x, double y, std::uint64_t seed);

// flux_noise of one seed along a streamline, each octave keeping its
// lattice cell while the points stay in it.
class FluxNoiseWalk {
public:
    explicit FluxNoiseWalk(std::uint64_t seed);
    double operator()(double x, double y);

private:
    render::NoiseWalk octave0_;
    render::NoiseWalk octave1_;
    render::NoiseWalk octave2_;
};

// flow_angle at the points of one streamline; gives exactly flow_angle.
class FlowWalk {
public:
    explicit FlowWalk(const FluxField& field);
    double operator()(double x, double y);

private:
    const FluxField& field_;
    FluxNoiseWalk fine_;
    FluxNoiseWalk coarse_;
};

// The flow direction at (x, y) in units, in radians (any real value).
double flow_angle(const FluxField& field, double x, double y);

}  // namespace quorbel::art::flux
