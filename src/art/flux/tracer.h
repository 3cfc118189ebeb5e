#pragma once
// One strand: a streamline of the flow grown from a seed both ways until
// the flow turns too sharply, the field ends or a placed strand is too near.
#include <optional>
#include <vector>

#include "art/flux/collision_grid.h"
#include "art/flux/flux_field.h"
#include "render/point.h"

namespace quorbel::art::flux {

// Step length 0.42 x width, kept within these limits.
inline constexpr double STEP_FACTOR = 0.42;
inline constexpr double MIN_STEP = 0.0012;
inline constexpr double MAX_STEP = 0.0055;

// The rules that follow from a strand's width and maximum length.
struct StepRule {
    double step = 0;
    std::uint64_t max_steps = 0;  // per direction
    double turn_limit = 0;        // radians between consecutive steps
};

StepRule step_rule(double width, double max_length);

// How far a direction turns from `previous` to `next` (radians, 0..pi),
// modulo a full circle: 6.2 to 0.1 is a turn of 0.18.
double turn_between(double previous, double next);

// The strand from (x, y), running from its backward end through the seed to
// its forward end; nothing when the seed is blocked or the strand is shorter
// than max(5 x width, 0.026). The grid is only read: the caller records a
// kept strand.
std::optional<std::vector<render::Point>> trace_streamline(const FluxField& field, double x, double y, double width,
                                                           double separation, double max_length,
                                                           const CollisionGrid& grid);

}  // namespace quorbel::art::flux
