#pragma once
// The Strata style.
#include "art/style_context.h"
#include "render/canvas.h"

namespace quorbel::art {

void paint_strata(render::Canvas& canvas, const StyleContext& ctx);

}  // namespace quorbel::art
