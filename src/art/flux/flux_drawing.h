#pragma once
// The final pass of the Flux style: every strand's outline (first pass,
// where the palette wants them), its main line and its ribbons, stroke by
// stroke in list order.
#include "art/flux/flux_passes.h"
#include "art/style_context.h"
#include "render/canvas.h"
#include "render/draw_list.h"

namespace quorbel::art::flux {

// Whether first-pass strokes get an outline: always on a dark palette; on a
// light one for a fixed share of inputs (decided by the input alone, not by
// the variation) whose bytes are not mostly text.
bool flux_outlines(const analysis::Genome& genome, const Palette& palette);

// Draws the strands, reporting progress from 0.65 to 0.93; false when it
// sees the cancel flag (before stroke 0, 128, 256, ...). The strokes
// between two such points are painted together, as `replay` says.
bool draw_flux_strands(render::Canvas& canvas, const StyleContext& ctx, const FluxStrands& strands,
                       render::Replay replay);

}  // namespace quorbel::art::flux
