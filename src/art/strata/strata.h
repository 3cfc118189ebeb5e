#pragma once
// The Strata style.
#include "art/style_context.h"
#include "render/canvas.h"
#include "render/draw_list.h"

namespace quorbel::art::strata {

// Paints the disc, then the ridges 16 rows at a time, as `replay` says.
void paint_strata(render::Canvas& canvas, const StyleContext& ctx, render::Replay replay = render::Replay::Bands);

}  // namespace quorbel::art::strata
