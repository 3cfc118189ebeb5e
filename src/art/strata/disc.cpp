/*
 * Places the Strata disc and records its drawing. The radius follows the size scale and the height
 * follows the marked row; the halo is recorded first so that the disc lies over it.
 */
#include "art/strata/disc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "art/color_shift.h"
#include "art/strata/paints.h"

namespace quorbel::art::strata {

StrataDisc place_strata_disc(const ContentRect& rect, double size_scale, double marked_y, double step) {
    // A size scale of 0.5 and a shorter side of 1 give r = 0.16; the centre then stays at least
    // 0.096 below the top edge.
    const double r = (0.13 + 0.06 * size_scale) * std::min(rect.x1 - rect.x0, rect.y1 - rect.y0);
    return {(rect.x0 + rect.x1) / 2.0, std::max(marked_y - 5.0 * step, rect.y0 + 0.6 * r), r};
}

void paint_strata_disc(render::DrawList& list, const Palette& palette, const StrataDisc& disc) {
    const render::Rgb accent = palette.accents[3];
    const bool dark = palette.dark;

    const render::Rgb halo = dark ? shift_color(accent, 1.0, 0.05) : shift_color(accent, 0.8, 0.10);
    // The faint discs add up: where all 24 overlap, a dark palette reaches 1 - 0.984^24, about
    // 0.32.
    const render::Paint halo_paint{halo, dark ? 0.016f : 0.012f, 0.0f, render::BlendMode::Normal};
    std::array<double, 24> radii;
    for (std::size_t i = 0; i < radii.size(); ++i) {
        radii[i] = (1.0 + 0.9 * static_cast<double>(i) / 24.0) * disc.r;
    }
    list.discs(disc.cx, disc.cy, radii, halo_paint);

    const render::Rgb top = shift_color(accent, 1.0, dark ? 0.06 : 0.08);
    const render::Rgb bottom = shift_color(accent, 1.05, dark ? -0.08 : -0.06);
    std::vector<render::Point> ring;
    ring.reserve(160);
    // Point 160 would repeat point 0, so the loop stops before it.
    for (int i = 0; i < 160; ++i) {
        const double angle = 2.0 * std::numbers::pi * static_cast<double>(i) / 160.0;
        ring.push_back({disc.cx + disc.r * std::cos(angle), disc.cy + disc.r * std::sin(angle)});
    }
    list.fill_rings(std::span<const std::vector<render::Point>>(&ring, 1), render::BlendMode::Normal,
                    disc_gradient_paint(list.canvas().scale, disc.cy, disc.r, top, bottom), 0.1f);
}

}  // namespace quorbel::art::strata
