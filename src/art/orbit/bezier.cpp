/*
 * Samples a cubic curve by weighing the four control points afresh at each step, so rounding
 * errors do not build up along it.
 */
#include "art/orbit/bezier.h"

namespace quorbel::art::orbit {

std::vector<render::Point> bezier_points(render::Point p0, render::Point p1, render::Point p2, render::Point p3,
                                         std::uint64_t n) {
    std::vector<render::Point> points;
    points.reserve(n + 1);
    for (std::uint64_t i = 0; i <= n; ++i) {
        // Copying p3 keeps the end exact, and for n = 0 it leaves before the division by n.
        if (i == n) {
            points.push_back(p3);
            break;
        }
        const double t = static_cast<double>(i) / static_cast<double>(n);
        const double s = 1.0 - t;
        const double b0 = s * s * s;
        const double b1 = 3.0 * s * s * t;
        const double b2 = 3.0 * s * t * t;
        const double b3 = t * t * t;
        points.push_back(
            {b0 * p0.x + b1 * p1.x + b2 * p2.x + b3 * p3.x, b0 * p0.y + b1 * p1.y + b2 * p2.y + b3 * p3.y});
    }
    return points;
}

}  // namespace quorbel::art::orbit
