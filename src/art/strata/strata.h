#pragma once
// The Strata style.
#include <cstdint>

#include "art/style_context.h"
#include "render/canvas.h"

namespace quorbel::art::strata {

void paint_strata(render::Canvas& canvas, const StyleContext& ctx);

// paint_strata with the ridges drawn in bands of `band_rows` canvas rows;
// every band height gives the same bits (one band is the whole canvas).
void paint_strata_in_bands(render::Canvas& canvas, const StyleContext& ctx, std::int64_t band_rows);

}  // namespace quorbel::art::strata
