/*
 * Draws one ray with a dot at its tip for each byte value that occurs, clockwise from the top in
 * order of value. Lengths are relative to the largest count, so that is found first.
 */
#include "art/orbit/spokes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "art/orbit/marks.h"
#include "render/disc.h"

namespace quorbel::art::orbit {

namespace {

// Printable text, high bytes and control bytes each have their accent.
render::Rgb spoke_colour(const Palette& palette, int b) {
    // Control bytes here include 127, which falls through both tests.
    if (b >= 32 && b <= 126) return palette.accents[5];
    if (b >= 128) return palette.accents[3];
    return palette.accents[0];
}

}  // namespace

void paint_byte_spokes(render::Canvas& canvas, const StyleContext& ctx, const OrbitLayout& layout) {
    const analysis::ByteHistogram& histogram = ctx.genome.histogram;
    const double R = layout.radius;
    const std::uint64_t most = *std::max_element(histogram.begin(), histogram.end());
    const double log_most = std::log(static_cast<double>(most) + 1.0);
    for (int b = 0; b < 256; ++b) {
        const std::uint64_t count = histogram[static_cast<std::size_t>(b)];
        // Also covers an empty histogram: log_most is then 0, but no count gets as far as the
        // division.
        if (count == 0) continue;
        const double a = (b + 0.5) * (2.0 * std::numbers::pi) / 256.0 - std::numbers::pi / 2.0;
        // With a largest count of 999, a count of 9 gives log 10 / log 1000, a third of the full
        // 0.34 R.
        const double length = std::log(static_cast<double>(count) + 1.0) / log_most * 0.34 * R;
        const render::Rgb colour = spoke_colour(ctx.palette, b);
        stroke_ray(canvas, layout, a, 0.2 * R, 0.2 * R + length, 0.0007, plain_paint(colour, 0.32f, layout.line_blend));
        const render::Point tip = polar(layout, 0.2 * R + length, a);
        render::fill_disc(canvas, tip.x, tip.y, 0.0016, plain_paint(colour, 0.55f, layout.line_blend));
    }
}

}  // namespace quorbel::art::orbit
