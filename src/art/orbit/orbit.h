#pragma once
// The Orbit style.
#include "art/style_context.h"
#include "render/canvas.h"

namespace quorbel::art::orbit {

void paint_orbit(render::Canvas& canvas, const StyleContext& ctx);

}  // namespace quorbel::art::orbit
