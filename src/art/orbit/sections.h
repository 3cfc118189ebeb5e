#pragma once
// The band of section arcs: every region's arc in its region colour, just
// outside the circle on which the chords end.
#include "art/orbit/layout.h"
#include "art/style_context.h"
#include "render/canvas.h"

namespace quorbel::art::orbit {

void paint_section_arcs(render::Canvas& canvas, const StyleContext& ctx, const OrbitLayout& layout);

}  // namespace quorbel::art::orbit
