/*
 * Paints the traced strands by queueing their strokes in a draw list and flushing it at every test
 * point. Later strokes lie over earlier ones, so queue order matters. On cancellation the batches
 * already flushed stay on the canvas.
 */
#include "art/flux/flux_drawing.h"

namespace quorbel::art::flux {

namespace {

// Strokes between two cancellation tests.
constexpr std::size_t DRAW_BATCH = 128;

// The top 53 bits fit a double exactly, so the result lies in [0, 1): a z of 2^63 gives 0.5.
double unit(std::uint64_t z) { return static_cast<double>(z >> 11) * 0x1.0p-53; }

}  // namespace

bool flux_outlines(const analysis::Genome& genome, const Palette& palette) {
    if (palette.dark) return true;
    return unit(genome.identity_seed) < 0.42 && genome.printable_share < 0.5;
}

bool draw_flux_strands(render::Canvas& canvas, const StyleContext& ctx, const FluxStrands& strands,
                       render::Replay replay) {
    const bool outlines = flux_outlines(ctx.genome, ctx.palette);
    const FluxPaints paints = flux_paints(ctx.palette);
    const double scale = canvas.scale;
    render::DrawList list(canvas, replay);
    const std::vector<FluxStroke>& strokes = strands.strokes;
    // The interval equals the flush interval below. Stroke 128 of 256 reports 0.14 + 0.65 = 0.79.
    const StagePoints points{DRAW_BATCH, 0.28f, 0.65f, strokes.size()};
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        // The strokes before a test point are painted before it.
        if (i % DRAW_BATCH == 0) list.draw();
        if (!points.pass(ctx, i)) return false;
        const FluxStroke& s = strokes[i];
        const double w = s.width;
        if (s.points.empty()) continue;
        // Queued before the main line, which then covers all but the rim.
        if (i < strands.pass1_count && outlines) {
            list.stroke(s.points, (w + outline_extra(w)) * 0.5 * scale, paints.outline);
        }
        list.stroke(s.points, w * 0.5 * scale, main_paint(s.rgb, paints.main_blend));
        const std::uint64_t m = ribbon_count(s);
        for (std::uint64_t l = 0; l < m; ++l) {
            list.stroke(offset_polyline(s.points, ribbon_offset(l, m, w)), ribbon_half_width(w, scale),
                        ribbon_paint(ribbon_color(s.rgb, l)));
        }
    }
    // Paints the rest after the last test point: of 300 strokes, 256 to 299.
    list.draw();
    return true;
}

}  // namespace quorbel::art::flux
