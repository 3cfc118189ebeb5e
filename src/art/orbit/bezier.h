#pragma once
// Cubic Bézier curves sampled at even parameter steps, for the chords and
// the tethers.
#include <cstdint>
#include <vector>

#include "render/point.h"

namespace quorbel::art::orbit {

// n + 1 points at t = i/n; the first is p0 and the last p3 exactly.
std::vector<render::Point> bezier_points(render::Point p0, render::Point p1, render::Point p2, render::Point p3,
                                         std::uint64_t n);

}  // namespace quorbel::art::orbit
