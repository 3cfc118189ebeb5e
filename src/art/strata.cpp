/*
 * Paints the Strata style as a stack of ridges, one for each slice of the input. The regions are
 * cut into rows, the rows are laid out, and a spectrum per row shapes its ridge. Painting goes
 * from back to front: the disc, the ridges in row order, then the labels.
 */
#include "art/strata.h"

#include <algorithm>
#include <vector>

#include "art/color_shift.h"
#include "art/strata_disc.h"
#include "art/strata_labels.h"
#include "art/strata_ridge.h"
#include "art/strata_rows.h"
#include "art/strata_spectrum.h"

namespace quorbel::art {

void paint_strata(render::Canvas& canvas, const StyleContext& ctx) {
    const analysis::Genome& genome = ctx.genome;
    const Palette& palette = ctx.palette;
    const ContentRect& rect = ctx.rect;

    const std::uint64_t row_count = strata_row_count(genome.size_scale);
    std::vector<StrataRow> rows = slice_rows(genome.regions, rows_per_region(genome.regions, row_count));
    // The code below reads rows[0] and rows[marked], so it needs at least one row.
    if (rows.empty()) return;
    const double step = lay_out_rows(rows, rect);

    // All spectra are computed before any ridge is painted, because ridge_amplitude takes the
    // whole set to give one amplitude.
    std::vector<Spectrum> spectra;
    spectra.reserve(rows.size());
    for (const StrataRow& row : rows) spectra.push_back(slice_spectrum(genome, row.start, row.end));

    const double width = rect.x1 - rect.x0;
    const RidgeFrame frame{rect.x0 + 0.13 * width, rect.x1 - 0.13 * width,
                           ridge_amplitude(spectra, genome.entropy_spread, step), step};
    const RidgeLook look{
        gradient_paint(canvas.scale, rect.y0, rect.y1, palette.background, palette.background_end),
        palette.dark ? 0.42f : 0.30f,
        palette.dark ? render::BlendMode::Screen : render::BlendMode::Normal,
        std::clamp(0.11 * step, 0.0009, 0.0024),
    };

    const std::uint64_t marked = highlighted_row(genome, rows);
    paint_strata_disc(canvas, palette, place_strata_disc(rect, genome.size_scale, rows[marked].y, step));
    ctx.progress(0.2f);

    // A region's rows are consecutive, so its two colours are worked out
    // once per run of rows.
    std::uint64_t colored_region = rows[0].region + 1;
    render::Rgb fill;
    render::Rgb line_rgb;
    std::vector<render::Point> line;
    std::vector<render::Point> ring;
    line.reserve(RIDGE_POINTS);
    ring.reserve(RIDGE_POINTS + 2);
    for (std::uint64_t i = 0; i < rows.size(); ++i) {
        if (i % 16 == 0) {
            // Cancelling leaves the canvas partly painted and without labels.
            if (ctx.cancelled()) return;
            ctx.progress(0.2f + 0.7f * static_cast<float>(i) / static_cast<float>(row_count));
        }
        const StrataRow& row = rows[i];
        // colored_region starts one above the first row's region, so row 0 always enters here and
        // fill is set before its first use.
        if (row.region != colored_region) {
            colored_region = row.region;
            fill = region_color(palette, genome.regions[row.region].kind, row.region);
            line_rgb = palette.dark ? shift_color(fill, 1.0, 0.08) : shift_color(fill, 1.1, -0.16);
        }
        // line and ring are buffers reused from row to row, reserved once to avoid repeated
        // allocation.
        ridge_polyline(spectra[i], row.y, frame, line);
        paint_ridge(canvas, line, row.y, look, fill, line_rgb, ring);
    }

    paint_strata_labels(canvas, ctx, rows, step);
}

}  // namespace quorbel::art
