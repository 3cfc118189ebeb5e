#pragma once
// The entry point: a spoke from near the centre to the section arcs and a
// small target just inside them, at the angle of the entry offset.
#include "art/orbit/layout.h"
#include "art/style_context.h"
#include "render/canvas.h"

namespace quorbel::art::orbit {

// Only for a genome with an entry offset.
void paint_entry_marker(render::Canvas& canvas, const StyleContext& ctx, const OrbitLayout& layout);

}  // namespace quorbel::art::orbit
