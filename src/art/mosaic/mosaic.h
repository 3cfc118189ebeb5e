#pragma once
// The Mosaic style.
#include "art/style_context.h"
#include "render/canvas.h"

namespace quorbel::art::mosaic {

void paint_mosaic(render::Canvas& canvas, const StyleContext& ctx);

}  // namespace quorbel::art::mosaic
