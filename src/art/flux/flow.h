#pragma once
// The flow angle of the field: it turns with the smoothed landscape of the
// file, meanders gently everywhere and grows turbulent only where the
// smoothed entropy is near its top.
#include <cstdint>

#include "art/flux/flux_field.h"

namespace quorbel::art::flux {

// Three octaves of gradient noise, each at 2.03 times the frequency of the
// one before with half its weight; about -0.875..0.875.
double flux_noise(double x, double y, std::uint64_t seed);

// The flow direction at (x, y) in units, in radians (any real value).
double flow_angle(const FluxField& field, double x, double y);

}  // namespace quorbel::art::flux
