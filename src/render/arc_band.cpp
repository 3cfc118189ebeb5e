/*
 * Walks the outer arc forward and the inner arc backward over the same angles, so that the points
 * run once around the band's outline in order.
 */
#include "render/arc_band.h"

#include <algorithm>
#include <cmath>

namespace quorbel::render {

std::vector<Point> arc_band(double cx, double cy, double r_inner, double r_outer, double a0, double a1,
                            std::uint64_t steps) {
    const std::uint64_t n = std::max<std::uint64_t>(1, steps);
    const double nd = static_cast<double>(n);
    const auto angle = [&](std::uint64_t j) { return static_cast<double>(j) * (a1 - a0) / nd + a0; };
    std::vector<Point> points;
    points.reserve(2 * n + 2);
    for (std::uint64_t j = 0; j <= n; ++j) {
        const double theta = angle(j);
        points.push_back({cx + r_outer * std::cos(theta), cy + r_outer * std::sin(theta)});
    }
    // The test comes before the decrement, so the body sees n down to 0 and the unsigned counter
    // can't wrap inside it.
    for (std::uint64_t j = n + 1; j-- > 0;) {
        const double theta = angle(j);
        points.push_back({cx + r_inner * std::cos(theta), cy + r_inner * std::sin(theta)});
    }
    return points;
}

}  // namespace quorbel::render
