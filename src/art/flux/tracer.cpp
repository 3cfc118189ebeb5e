/*
 * Grows a strand from its seed by small steps through the flow, forward and then backward, and
 * joins the halves into one polyline. The seed is tested against the collision grid first, then
 * the width sets the step rule that both directions share. The grid stays unchanged throughout, so
 * a strand is not tested against its own points.
 */
#include "art/flux/tracer.h"

#include <algorithm>
#include <cmath>

#include "art/flux/flow.h"
#include "common/saturate.h"

namespace quorbel::art::flux {

namespace {

constexpr double PI = 3.141592653589793;
constexpr double TWO_PI = 6.283185307179586;
// Added to the half-width and the separation to size the bucket search.
constexpr double SEARCH_MARGIN = 0.03;
constexpr double TURN_FACTOR = 1.4;

// Grows one direction (s = +1 along the flow, -1 against it) into `out`.
void grow(const FluxField& field, FlowWalk& flow, render::Point seed, double s, const StepRule& rule, double h,
          double separation, std::int64_t reach, const CollisionGrid& grid, std::vector<render::Point>& out) {
    const FieldBounds& b = field.bounds;
    render::Point p = seed;
    double previous = 0.0;
    bool has_previous = false;
    for (std::uint64_t i = 0; i < rule.max_steps; ++i) {
        const double a1 = flow(p.x, p.y);
        const double half = (rule.step * 0.5) * s;
        // The direction is sampled half a step ahead, which follows curves more closely than the
        // angle at p. The sign s affects only the movement, so angles stay comparable in both
        // directions.
        const double a = flow(p.x + std::cos(a1) * half, p.y + std::sin(a1) * half);
        if (has_previous && turn_between(previous, a) > rule.turn_limit) return;
        const double move = s * rule.step;
        const render::Point next{p.x + std::cos(a) * move, p.y + std::sin(a) * move};
        // The inset by h keeps the strand's full width inside the field, not just its centre line.
        if (b.x0 + h > next.x || next.x > b.x1 - h || b.y0 + h > next.y || next.y > b.y1 - h) return;
        if (collision_blocked(grid, next.x, next.y, h, separation, reach)) return;
        out.push_back(next);
        previous = a;
        has_previous = true;
        p = next;
    }
}

}  // namespace

double turn_between(double previous, double next) {
    // fmod keeps the sign of its first argument, hence the correction below. From 6.0 to 0.2:
    // -2.66 becomes 3.63, and taking off pi leaves 0.48.
    double d = std::fmod(next - previous + PI, TWO_PI);
    if (d < 0.0) d += TWO_PI;
    return std::abs(d - PI);
}

StepRule step_rule(double width, double max_length) {
    StepRule rule;
    rule.step = std::min(MAX_STEP, std::max(MIN_STEP, STEP_FACTOR * width));
    rule.max_steps = saturating_cast<std::uint64_t>(std::floor(max_length / rule.step));
    // Limits the bend to a radius of about 1.4 widths. Width 0.01 gives step 0.0042 and limit 0.3;
    // at width 0.0015 the minimum step would give 0.57, so the cap of 0.5 applies.
    rule.turn_limit = std::min(0.5, rule.step / (TURN_FACTOR * width));
    return rule;
}

std::optional<std::vector<render::Point>> trace_streamline(const FluxField& field, double x, double y, double width,
                                                           double separation, double max_length,
                                                           const CollisionGrid& grid) {
    const double h = 0.5 * width;
    const std::int64_t reach = saturating_cast<std::int64_t>(std::ceil((SEARCH_MARGIN + h + separation) / grid.cell));
    if (collision_blocked(grid, x, y, h, separation, reach)) return std::nullopt;
    const StepRule rule = step_rule(width, max_length);
    std::vector<render::Point> forward;
    std::vector<render::Point> backward;
    FlowWalk flow(field);
    grow(field, flow, {x, y}, 1.0, rule, h, separation, reach, grid, forward);
    grow(field, flow, {x, y}, -1.0, rule, h, separation, reach, grid, backward);
    const std::uint64_t count = backward.size() + 1 + forward.size();
    // Length is counted as points times step: width 0.01 needs 0.05, so 12 points pass and 11 do
    // not.
    if (rule.step * static_cast<double>(count) < std::max(5.0 * width, 0.026)) return std::nullopt;
    std::vector<render::Point> strand;
    strand.reserve(count);
    // The backward points were grown away from the seed, so they go in reversed.
    strand.insert(strand.end(), backward.rbegin(), backward.rend());
    strand.push_back({x, y});
    strand.insert(strand.end(), forward.begin(), forward.end());
    return strand;
}

}  // namespace quorbel::art::flux
