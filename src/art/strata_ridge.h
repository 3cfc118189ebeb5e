#pragma once
// One Strata ridge: the spectrum's profile as a smooth line over the row's
// baseline, painted as an occluder that hides the rows behind it, a colour
// fading down from the crest, and the ridge line itself.
#include <span>
#include <vector>

#include "art/gradient_paint.h"
#include "art/strata_spectrum.h"
#include "render/canvas.h"
#include "render/point.h"

namespace quorbel::art {

// Points of a ridge line: a lead-in on the baseline, 766 Catmull-Rom
// samples through the 256 profile points, and a lead-out.
inline constexpr std::size_t RIDGE_POINTS = 768;

struct RidgeFrame {
    double left = 0.0;   // x of the first profile bin's edge, units
    double right = 0.0;  // x of the last profile bin's edge, units
    double amp = 0.0;    // spectrum value to height in units
    double step = 0.0;   // baseline spacing; a crest is clipped at 14 steps
};

// Replaces `line` with the ridge line of `spectrum` over the baseline y.
void ridge_polyline(const Spectrum& spectrum, double y, const RidgeFrame& frame,
                    std::vector<render::Point>& line);

// What every ridge of one picture shares.
struct RidgeLook {
    GradientPaint occluder;  // the content background's ramp
    float fill_alpha = 0.0f;
    render::BlendMode fill_blend = render::BlendMode::Normal;
    double lw = 0.0;  // line width in units; also the polygon's depth below the baseline
};

// Paints a ridge whose line is `line` over baseline y: occluder, fading
// fill in `fill`, then the line in `line_rgb`. `ring` is scratch.
void paint_ridge(render::Canvas& canvas, std::span<const render::Point> line, double y,
                 const RidgeLook& look, render::Rgb fill, render::Rgb line_rgb,
                 std::vector<render::Point>& ring);

}  // namespace quorbel::art
