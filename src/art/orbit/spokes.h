#pragma once
// The byte histogram as 256 spokes around the inner guide ring, each as long
// as the logarithm of its count against the most frequent byte's.
#include "art/orbit/layout.h"
#include "art/style_context.h"
#include "render/canvas.h"

namespace quorbel::art::orbit {

void paint_byte_spokes(render::Canvas& canvas, const StyleContext& ctx, const OrbitLayout& layout);

}  // namespace quorbel::art::orbit
