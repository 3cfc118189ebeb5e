#pragma once
// One Strata ridge: the byte profile as a smooth line over the row's
// baseline, painted as an occluder that hides the rows behind it, a colour
// fading down from the crest, and the ridge line itself.
#include <vector>

#include "art/gradient_paint.h"
#include "art/strata/profile.h"
#include "render/canvas.h"
#include "render/draw_list.h"
#include "render/edge.h"
#include "render/point.h"

namespace quorbel::art::strata {

// Points of a ridge line: a lead-in on the baseline, 766 Catmull-Rom
// samples through the 256 profile points, and a lead-out.
inline constexpr std::size_t RIDGE_POINTS = 768;

struct RidgeFrame {
    double left = 0.0;   // x of the first profile bin's edge, units
    double right = 0.0;  // x of the last profile bin's edge, units
    double amp = 0.0;    // profile value to height in units
    double step = 0.0;   // baseline spacing; a crest is clipped at 14 steps
};

// Replaces `line` with the ridge line of the profile `bins` over the baseline y.
void ridge_polyline(const ByteProfile& bins, double y, const RidgeFrame& frame, std::vector<render::Point>& line);

// What every ridge of one picture shares.
struct RidgeLook {
    GradientPaint occluder;  // the content background's ramp
    float fill_alpha = 0.0f;
    render::BlendMode fill_blend = render::BlendMode::Normal;
    double lw = 0.0;  // line width in units; also the polygon's depth below the baseline
};

// A ridge ready to paint: its line, the closed polygon under it and where
// the colour fades.
struct Ridge {
    std::vector<render::Point> line;
    std::vector<render::Edge> polygon;
    double top = 0.0;     // highest point of the line, units
    double height = 0.0;  // from the top to the baseline, at least 1e-6
    render::Rgb fill;
    render::Rgb line_rgb;
};

// The ridge over baseline y with the line `line`; the polygon runs lw
// below the baseline.
Ridge make_ridge(std::vector<render::Point> line, double y, const RidgeLook& look, render::Rgb fill,
                 render::Rgb line_rgb);

// Records a ridge: the occluder, the fading fill, then the line. The ridge
// must outlive the list's next draw.
void paint_ridge(render::DrawList& list, const Ridge& ridge, const RidgeLook& look);

}  // namespace quorbel::art::strata
