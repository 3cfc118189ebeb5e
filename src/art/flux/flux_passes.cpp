/*
 * Traces the strands in two passes that share one collision grid and one random stream. The stream
 * goes in turn to the field, the seeding and the colours, so the order of these calls is part of
 * the result. Each kept strand enters the grid before the next seed is traced.
 */
#include "art/flux/flux_passes.h"

#include <algorithm>

#include "art/color_shift.h"
#include "art/flux/collision_grid.h"
#include "art/flux/flux_field.h"
#include "art/flux/hilbert_grid.h"
#include "art/flux/seeds.h"
#include "art/flux/stroke_color.h"
#include "art/flux/tracer.h"

namespace quorbel::art::flux {

namespace {

constexpr double FIRST_SEPARATION = 0.0022;
constexpr double FIRST_MAX_LENGTH = 0.7;
constexpr double SECOND_SEPARATION = 0.0014;
constexpr double SECOND_MAX_LENGTH = 0.45;

}  // namespace

bool StagePoints::pass(const StyleContext& ctx, std::size_t i) const {
    // Item 0 is a test point too, so a flag set early stops a stage before its first item.
    if (i % every != 0) return true;
    if (ctx.cancelled()) return false;
    // At least 1, so that n = 0 cannot divide by zero. In the first pass, item 512 of 1024 reports
    // 0.2 + 0.05 = 0.25.
    const float count = static_cast<float>(std::max<std::size_t>(n, 1));
    if (ctx.progress) ctx.progress((static_cast<float>(i) * span) / count + start);
    return true;
}

std::optional<FluxStrands> trace_flux_strands(const StyleContext& ctx) {
    const analysis::Genome& genome = ctx.genome;
    ArtRng stream = derive_stream(ctx.rng, FLUX_SALT);
    const HilbertGrid grid = hilbert_feature_grid(genome, HILBERT_ORDER);
    const FluxField field = build_flux_field(genome, ctx.rect, grid, stream);
    const double k = size_factor(genome);
    const std::vector<FluxSeed> seeds = first_pass_seeds(grid, field.bounds, k, stream);
    CollisionGrid collisions = new_collision_grid(field.bounds);
    FluxStrands out;

    const StagePoints first{256, 0.4f, 0.05f, seeds.size()};
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        if (!first.pass(ctx, i)) return std::nullopt;
        const FluxSeed& s = seeds[i];
        ++out.traced;
        std::optional<std::vector<render::Point>> strand =
            trace_streamline(field, s.x, s.y, s.width, FIRST_SEPARATION, FIRST_MAX_LENGTH, collisions);
        // A rejected seed counts as traced but leaves no disc and asks for no colour.
        if (!strand) continue;
        // Must come before the move below, which takes the points away.
        insert_strand(collisions, *strand, s.width);
        // The whole strand takes its colour from the cell under its seed, not from the cells it
        // crosses.
        const HilbertCell& c = cell_at(grid, field.bounds, s.x, s.y);
        const Rgb rgb = flux_stroke_color(genome.regions, ctx.palette, c.region, c, stream);
        out.strokes.push_back({std::move(*strand), s.width, rgb});
    }
    // Taken before the second pass appends: draw_flux_strands gives outlines only to strokes below
    // this index.
    out.pass1_count = out.strokes.size();

    const std::vector<FineSeed> fine = second_pass_seeds(genome, field.bounds, k, stream);
    // Thin strands sit darker among the wide ones on a dark palette and
    // lighter on a light one, a little less saturated in both.
    const double lightness = ctx.palette.dark ? -0.08 : 0.06;
    // Runs from 0.45, where the first pass's range ends, to 0.65, where the drawing's begins.
    const StagePoints second{512, 0.2f, 0.45f, fine.size()};
    for (std::size_t i = 0; i < fine.size(); ++i) {
        if (!second.pass(ctx, i)) return std::nullopt;
        const FineSeed& s = fine[i];
        const HilbertCell& c = cell_at(grid, field.bounds, s.x, s.y);
        // Skipped ahead of the count, so seeds in such cells are not in traced.
        if (c.zero_share > EMPTY_CELL) continue;
        const double w = second_pass_width(c, k);
        ++out.traced;
        std::optional<std::vector<render::Point>> strand =
            trace_streamline(field, s.x, s.y, w, SECOND_SEPARATION, SECOND_MAX_LENGTH, collisions);
        if (!strand) continue;
        insert_strand(collisions, *strand, w);
        const Rgb rgb =
            shift_color(flux_stroke_color(genome.regions, ctx.palette, c.region, c, stream), 0.9, lightness);
        out.strokes.push_back({std::move(*strand), w, rgb});
    }
    return out;
}

}  // namespace quorbel::art::flux
