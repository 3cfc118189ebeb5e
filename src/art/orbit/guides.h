#pragma once
// The quiet scale behind the picture: five guide rings and a tick at every
// percent of the file's length.
#include "art/orbit/layout.h"
#include "art/style_context.h"
#include "render/canvas.h"

namespace quorbel::art::orbit {

void paint_guide_rings(render::Canvas& canvas, const StyleContext& ctx, const OrbitLayout& layout);

// Ticks 0 to 99 (none at 100 %), longer and stronger every tenth.
void paint_percentage_ticks(render::Canvas& canvas, const StyleContext& ctx, const OrbitLayout& layout);

}  // namespace quorbel::art::orbit
