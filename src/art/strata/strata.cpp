/*
 * Paints the whole style in one pass over the genome. Rows are cut and laid out first, then every
 * row gets a profile, because the shared amplitude depends on all of them. The disc is drawn
 * before the ridges so that they can cover it, and the labels come last. Rows, profiles and ridges
 * are parallel vectors: index i means the same slice in each.
 */
#include "art/strata/strata.h"

#include <algorithm>
#include <vector>

#include "art/color_shift.h"
#include "art/strata/disc.h"
#include "art/strata/labels.h"
#include "art/strata/profile.h"
#include "art/strata/ridge.h"
#include "art/strata/rows.h"

namespace quorbel::art::strata {

namespace {

// Every ridge's line and polygon, in row order, before any is drawn.
std::vector<Ridge> make_ridges(const StyleContext& ctx, const std::vector<StrataRow>& rows,
                               const std::vector<ByteProfile>& profiles, const RidgeFrame& frame,
                               const RidgeLook& look) {
    const Palette& palette = ctx.palette;
    std::vector<Ridge> ridges;
    ridges.reserve(rows.size());
    // A region's rows are consecutive, so its two colours are worked out
    // once per run of rows.
    std::uint64_t colored_region = rows[0].region + 1;
    render::Rgb fill;
    render::Rgb line_rgb;
    for (std::uint64_t i = 0; i < rows.size(); ++i) {
        const StrataRow& row = rows[i];
        // The first row always enters here, since colored_region starts one above its region.
        // Reading rows[0] needs a non-empty vector, which paint_strata ensures by returning early.
        if (row.region != colored_region) {
            colored_region = row.region;
            fill = region_color(palette, ctx.genome.regions[row.region].kind, row.region);
            line_rgb = palette.dark ? shift_color(fill, 1.0, 0.08) : shift_color(fill, 1.1, -0.16);
        }
        std::vector<render::Point> line;
        line.reserve(RIDGE_POINTS);
        ridge_polyline(profiles[i], row.y, frame, line);
        ridges.push_back(make_ridge(std::move(line), row.y, look, fill, line_rgb));
    }
    return ridges;
}

}  // namespace

void paint_strata(render::Canvas& canvas, const StyleContext& ctx, render::Replay replay) {
    const analysis::Genome& genome = ctx.genome;
    const Palette& palette = ctx.palette;
    const ContentRect& rect = ctx.rect;

    const std::uint64_t row_count = strata_row_count(genome.size_scale);
    std::vector<StrataRow> rows = slice_rows(genome.regions, rows_per_region(genome.regions, row_count));
    if (rows.empty()) return;
    // Must run before the disc and the ridges are placed, as both read the baselines it sets.
    const double step = lay_out_rows(rows, rect);

    std::vector<ByteProfile> profiles;
    profiles.reserve(rows.size());
    for (const StrataRow& row : rows) profiles.push_back(slice_spectrum(genome, row.start, row.end));

    const double width = rect.x1 - rect.x0;
    // For a width of 1 the bins span 0.13 to 0.87, and the lead-ins of ridge_polyline reach on to
    // about 0.10 and 0.90.
    const RidgeFrame frame{rect.x0 + 0.13 * width, rect.x1 - 0.13 * width,
                           ridge_amplitude(profiles, genome.entropy_spread, step), step};
    // The occluder's ramp covers the full rectangle, not one ridge, so its colour at a given
    // height is the same for every row. The line width follows the step within limits: a step of
    // 0.01 gives 0.0011.
    const RidgeLook look{
        gradient_paint(canvas.scale, rect.y0, rect.y1, palette.background, palette.background_end),
        palette.dark ? 0.42f : 0.30f,
        palette.dark ? render::BlendMode::Screen : render::BlendMode::Normal,
        std::clamp(0.11 * step, 0.0009, 0.0024),
    };

    render::DrawList list(canvas, replay);
    const std::uint64_t marked = highlighted_row(genome, rows);
    paint_strata_disc(list, palette, place_strata_disc(rect, genome.size_scale, rows[marked].y, step));
    list.draw();
    ctx.progress(0.2f);

    // Back to front, each ridge hiding what lies behind it. The cancel flag
    // and the progress are taken before every 16th row, and the rows between
    // two such points are painted together.
    const std::vector<Ridge> ridges = make_ridges(ctx, rows, profiles, frame, look);
    constexpr std::uint64_t GROUP = 16;
    // The ridges are all built beforehand because the list refers to them until draw() runs. With
    // 96 rows, progress goes from 0.2 through about 0.317 at row 16 to 0.783 at row 80. Cancelling
    // leaves the groups already drawn on the canvas and skips the labels.
    for (std::uint64_t first = 0; first < ridges.size(); first += GROUP) {
        if (ctx.cancelled()) return;
        ctx.progress(0.2f + 0.7f * static_cast<float>(first) / static_cast<float>(row_count));
        const std::uint64_t end = std::min<std::uint64_t>(first + GROUP, ridges.size());
        for (std::uint64_t i = first; i < end; ++i) paint_ridge(list, ridges[i], look);
        list.draw();
    }

    paint_strata_labels(canvas, ctx, rows, step);
}

}  // namespace quorbel::art::strata
