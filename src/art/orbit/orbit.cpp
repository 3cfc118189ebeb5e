/*
 * Computes one layout and passes it to every layer, so all marks share the same centre, radius and
 * arcs. The order of calls is the stacking order, and progress is reported between layers. On
 * cancellation it returns at once, leaving the layers painted so far on the canvas.
 */
#include "art/orbit/orbit.h"

#include "art/orbit/bit_wheel.h"
#include "art/orbit/chords.h"
#include "art/orbit/entropy_ring.h"
#include "art/orbit/entry_marker.h"
#include "art/orbit/guides.h"
#include "art/orbit/layout.h"
#include "art/orbit/libraries.h"
#include "art/orbit/sections.h"
#include "art/orbit/spokes.h"
#include "art/orbit/strings.h"

namespace quorbel::art::orbit {

// Layers in drawing order, later ones over earlier ones. Nothing here is
// random: an Orbit picture depends only on the genome and the palette.
void paint_orbit(render::Canvas& canvas, const StyleContext& ctx) {
    const OrbitLayout layout = orbit_layout(ctx.genome, ctx.palette, ctx.rect);
    paint_guide_rings(canvas, ctx, layout);
    paint_percentage_ticks(canvas, ctx, layout);
    if (ctx.cancelled()) return;
    ctx.progress(0.10f);
    paint_byte_spokes(canvas, ctx, layout);
    ctx.progress(0.18f);
    if (!paint_chords(canvas, ctx, layout, render::Replay::Bands)) return;
    ctx.progress(0.45f);
    paint_section_arcs(canvas, ctx, layout);
    if (!paint_entropy_ring(canvas, ctx, layout)) return;
    ctx.progress(0.65f);
    paint_orbit_strings(canvas, ctx, layout);
    ctx.progress(0.75f);
    // An empty import list would otherwise still leave the anchor dot on the picture.
    if (!ctx.genome.libraries.empty()) paint_orbit_libraries(canvas, ctx, layout);
    if (ctx.cancelled()) return;
    // The marker has no angle without an entry offset, so this check is its precondition.
    if (ctx.genome.entry_offset) paint_entry_marker(canvas, ctx, layout);
    paint_bit_wheel(canvas, ctx, layout);
    ctx.progress(0.90f);
}

}  // namespace quorbel::art::orbit
