/*
 * Finds a strand's colour in three steps: the region's palette colour, at most one pull toward an
 * accent, then a lightness shift.
 */
#include "art/flux/stroke_color.h"

#include <algorithm>

#include "art/color_shift.h"

namespace quorbel::art::flux {

namespace {

Rgb toward(Rgb c, Rgb target, float amount) {
    return {c.r + (target.r - c.r) * amount, c.g + (target.g - c.g) * amount, c.b + (target.b - c.b) * amount};
}

}  // namespace

Rgb flux_stroke_color(std::span<const analysis::Region> regions, const Palette& palette, std::uint64_t region,
                      const HilbertCell& cell, ArtRng& stream) {
    using analysis::RegionKind;
    // A genome always has a region; an index past the list reads the last.
    const RegionKind kind = regions[std::min<std::uint64_t>(region, regions.size() - 1)].kind;
    Rgb c = region_color(palette, kind, region);
    // Printable content is tested first, so outside text regions a cell over both limits takes
    // accents[5].
    if (kind != RegionKind::Text && cell.printable_share > 0.62) {
        c = toward(c, palette.accents[5], 0.7f);
    } else if (kind != RegionKind::Compressed && cell.entropy > 0.93) {
        c = toward(c, palette.accents[3], 0.6f);
    }
    // A mean_byte of 0.35 adds nothing and 0.85 adds 0.09. The draw happens on every path, so each
    // call advances the stream equally.
    const double j = (stream.next_f64() * 0.07 - 0.035) + (cell.mean_byte - 0.35) * 0.18;
    return shift_color(c, 1.0, j);
}

}  // namespace quorbel::art::flux
