#pragma once
// The Flux style.
#include "art/style_context.h"
#include "render/canvas.h"

namespace quorbel::art::flux {

void paint_flux(render::Canvas& canvas, const StyleContext& ctx);

}  // namespace quorbel::art::flux
