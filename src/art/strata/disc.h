#pragma once
// The large disc behind Strata's ridges, with a faint halo, that marks the
// slice holding the entry point (or the most random slice).
#include "art/content_rect.h"
#include "art/palette.h"
#include "render/draw_list.h"

namespace quorbel::art::strata {

struct StrataDisc {
    double cx = 0.0;  // units
    double cy = 0.0;
    double r = 0.0;
};

// A disc of (0.13 + 0.06 x size_scale) of the rectangle's shorter side,
// centred 5 steps above the marked baseline but no closer to the top than
// 0.6 radii.
StrataDisc place_strata_disc(const ContentRect& rect, double size_scale, double marked_y, double step);

// Records the halo of 24 widening translucent discs, then the disc shaded
// from a light top to a deeper bottom, all in accent 3.
void paint_strata_disc(render::DrawList& list, const Palette& palette, const StrataDisc& disc);

}  // namespace quorbel::art::strata
