/*
 * Builds one picture by passing a single canvas through a fixed chain of passes, each working on
 * the pixels the earlier ones left. Style, palette, size and fonts are settled first, and one
 * style painter then draws through a shared context. The finishing passes run only if the job was
 * not cancelled by then.
 */
#include "art/artwork.h"

#include "art/auto_style.h"
#include "art/caption.h"
#include "art/content_rect.h"
#include "art/flux/flux.h"
#include "art/mat.h"
#include "art/mosaic/mosaic.h"
#include "art/orbit/orbit.h"
#include "art/palette.h"
#include "art/rng.h"
#include "art/strata/strata.h"
#include "render/font.h"
#include "render/post.h"

namespace quorbel::art {

std::optional<render::Canvas> render_artwork(const analysis::Genome& genome, RenderSettings settings,
                                             std::uint64_t long_side, const std::atomic<bool>& cancel,
                                             const ProgressCallback& progress) {
    const Style style = resolve_style(genome, settings.style);
    const Palette palette = build_palette(genome, settings.palette, settings.variation);
    const CanvasSize size = canvas_size(settings.aspect, long_side);
    const render::Fonts fonts = render::load_fonts();

    render::Canvas canvas(size.width, size.height, settings.frame ? MAT_COLOR : palette.background);
    canvas.seed = genome.digest_seed;
    const ContentRect rect = content_rect(canvas, settings.frame);

    paint_content_gradient(canvas, rect, palette);

    // Mixes in the resolved style, so Auto that settles on Flux draws the same random numbers as
    // Flux chosen outright.
    const std::uint64_t h =
        mix_seed(mix_seed(static_cast<std::uint64_t>(style), settings.variation), genome.digest_seed);
    const StyleContext ctx{genome, palette, fonts, cancel, progress, rect, seed_art_rng(h)};
    switch (style) {
        case Style::Flux: flux::paint_flux(canvas, ctx); break;
        case Style::Orbit: orbit::paint_orbit(canvas, ctx); break;
        case Style::Strata: strata::paint_strata(canvas, ctx); break;
        case Style::Mosaic: mosaic::paint_mosaic(canvas, ctx); break;
        case Style::Auto: break;  // resolved above, never painted
    }

    // The last look at the flag here: a cancel that arrives later still yields a finished canvas.
    if (ctx.cancelled()) return std::nullopt;
    progress(0.93f);

    if (palette.dark) render::bloom(canvas, 0.012, 0.55f, 0.45f, mat_bloom_source(canvas, rect, settings.frame));
    // Strips and caption follow the bloom, so it cannot alter them; the caption's baselines lie
    // below rect.y1, outside the content.
    if (settings.frame) {
        paint_mat_strips(canvas, rect);
        draw_caption(canvas, layout_caption(genome, settings, style, palette, rect, fonts));
    }
    canvas.release_scratch();

    // The condition groups as (frame or light): only an unframed dark picture gets 0.035, a framed
    // dark one 0.05.
    const float grain = settings.frame || !palette.dark ? 0.05f : 0.035f;
    render::paper_grain(canvas, grain, genome.digest_seed ^ 0x9A9E);
    render::vignette(canvas, rect.x0, rect.y0, rect.x1, rect.y1, palette.dark ? 0.18f : 0.06f);
    progress(1.0f);
    return canvas;
}

}  // namespace quorbel::art
