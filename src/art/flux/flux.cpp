#include "art/flux/flux.h"

#include "art/flux/flux_drawing.h"
#include "art/flux/flux_passes.h"

namespace quorbel::art::flux {

void paint_flux(render::Canvas& canvas, const StyleContext& ctx) {
    // Tracing is sequential (each strand avoids every strand kept before
    // it); only then is anything drawn, so the drawing can use the pool.
    const std::optional<FluxStrands> strands = trace_flux_strands(ctx);
    if (!strands) return;
    draw_flux_strands(canvas, ctx, *strands, render::Replay::Bands);
}

}  // namespace quorbel::art::flux
