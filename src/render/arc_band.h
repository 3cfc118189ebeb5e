#pragma once
// The outline of an annular sector, for filling as a ring. With y downward,
// increasing angles run clockwise on the canvas; an inner radius of 0 makes
// a pie sector.
#include <cstdint>
#include <vector>

#include "render/point.h"

namespace quorbel::render {

// Units in, units out, angles in radians: the outer arc from a0 to a1 then
// the inner arc back, 2·max(1, steps) + 2 points.
std::vector<Point> arc_band(double cx, double cy, double r_inner, double r_outer, double a0, double a1,
                            std::uint64_t steps);

}  // namespace quorbel::render
