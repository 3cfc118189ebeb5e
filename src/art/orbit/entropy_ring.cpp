/*
 * Turns the genome's window statistics into the bars of the ring. paint_entropy_ring walks the
 * slots in order and asks entropy_bar for each; entropy_bar finds the arc under the slot's middle,
 * maps the slot's two edges back through file offsets to a range of windows, and averages those
 * into height and colour. Planning touches no canvas. layout.arcs and genome.regions must share
 * one index, since the arc found also selects the region.
 */
#include "art/orbit/entropy_ring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "art/orbit/radial_fade_paint.h"
#include "common/saturate.h"
#include "render/arc_band.h"
#include "render/fill.h"

namespace quorbel::art::orbit {

namespace {

// The arc whose span holds angle x, if any (the arcs ascend).
std::optional<std::uint64_t> arc_holding(const std::vector<Arc>& arcs, double x) {
    // upper_bound gives the first arc starting after x, so the one before it is the only
    // candidate. With arcs 0 to 1 and 1.2 to 2, x = 1.1 yields the first arc, whose end then rules
    // it out as a gap.
    const auto after =
        std::upper_bound(arcs.begin(), arcs.end(), x, [](double v, const Arc& arc) { return v < arc.start; });
    if (after == arcs.begin()) return std::nullopt;
    const auto i = static_cast<std::uint64_t>(after - arcs.begin()) - 1;
    if (!(x < arcs[i].end)) return std::nullopt;
    return i;
}

// The window under angle x of region i's arc, clamped to the list.
std::uint64_t window_under(const analysis::Genome& genome, const Arc& arc, const analysis::Region& region, double x) {
    // A slot's edge can reach past its arc although the middle lies inside; clamping keeps it in
    // this region instead of reading a neighbour's bytes.
    const double tau = std::clamp((x - arc.start) / (arc.end - arc.start), 0.0, 1.0);
    const auto p =
        saturating_cast<std::uint64_t>(static_cast<double>(region.offset) + tau * static_cast<double>(region.size));
    const auto q = saturating_cast<std::uint64_t>(static_cast<double>(p) / genome.window_size);
    // The list must not be empty, or size() - 1 wraps; entropy_bar checks that first.
    return std::min<std::uint64_t>(q, genome.windows.size() - 1);
}

}  // namespace

std::optional<EntropyBar> entropy_bar(const analysis::Genome& genome, const Palette& palette, const OrbitLayout& layout,
                                      std::uint64_t m) {
    const double x = (static_cast<double>(m) + 0.5) * (2.0 * std::numbers::pi) / static_cast<double>(ENTROPY_BARS) -
                     std::numbers::pi / 2.0;
    const std::optional<std::uint64_t> found = arc_holding(layout.arcs, x);
    if (!found) return std::nullopt;
    const std::uint64_t i = *found;
    const analysis::Region& region = genome.regions[i];

    std::uint64_t lo = 0;
    std::uint64_t hi = 0;
    if (!genome.windows.empty()) {
        lo = window_under(genome, layout.arcs[i], region, x - degrees(0.2));
        hi = window_under(genome, layout.arcs[i], region, x + degrees(0.2));
        // hi is exclusive: edges over windows 7 and 10 average 7, 8 and 9. When both edges fall in
        // window 7, hi becomes 8, so at least one window is read.
        hi = std::min<std::uint64_t>(std::max(hi, lo + 1), genome.windows.size());
    }
    double entropy = 0.0;
    double zeros = 0.0;
    double printable = 0.0;
    // Without windows c is 0, but the loop then never divides by it and the bar keeps its minimum
    // height.
    const double c = static_cast<double>(hi - lo);
    for (std::uint64_t w = lo; w < hi; ++w) {
        const analysis::WindowStat& window = genome.windows[w];
        entropy += static_cast<double>(window.entropy) / c;
        zeros += static_cast<double>(window.zero_share) / c;
        printable += static_cast<double>(window.printable_share) / c;
    }
    // The power widens the contrast between high and low values: 0.5 becomes about 0.33, which
    // gives 0.36 of the full height.
    const double e = std::pow(entropy, 1.6);

    render::Rgb colour = region_color(palette, region.kind, i);
    if (printable > 0.6) {
        const render::Rgb& text = palette.accents[5];
        colour = {colour.r + (text.r - colour.r) * 0.65f, colour.g + (text.g - colour.g) * 0.65f,
                  colour.b + (text.b - colour.b) * 0.65f};
    }
    if (zeros > 0.8) colour = palette.muted;
    const double r0 = 0.645 * layout.radius;
    return EntropyBar{x, r0, r0 + (e * 0.96 + 0.04) * 0.255 * layout.radius, colour};
}

bool paint_entropy_ring(render::Canvas& canvas, const StyleContext& ctx, const OrbitLayout& layout) {
    const float alpha = ctx.palette.dark ? 0.95f : 0.9f;
    for (std::uint64_t m = 0; m < ENTROPY_BARS; ++m) {
        // Polled every 128 bars, starting before the first; bars already drawn stay on the canvas.
        if (m % 128 == 0 && ctx.cancelled()) return false;
        const std::optional<EntropyBar> bar = entropy_bar(ctx.genome, ctx.palette, layout, m);
        if (!bar) continue;
        // The bar covers 72 % of its 0.4 degree slot.
        const std::vector<render::Point> quad[1] = {render::arc_band(layout.centre.x, layout.centre.y, bar->r0, bar->r1,
                                                                     bar->angle - degrees(0.144),
                                                                     bar->angle + degrees(0.144), 1)};
        render::fill_rings(
            canvas, quad, layout.fill_blend,
            radial_fade_paint(bar->colour, canvas.scale, layout.centre.x, layout.centre.y, bar->r0, bar->r1, alpha),
            0.0f);
    }
    return true;
}

}  // namespace quorbel::art::orbit
