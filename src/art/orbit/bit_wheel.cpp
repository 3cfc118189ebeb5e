/*
 * Draws a list of bytes as eight concentric rings of cells, bit 0 innermost, where a set bit is a
 * filled cell and a clear bit is left open. The list is gathered first, and its length sets the
 * angle of each cell, so the digest and whatever follows it share one full turn. A disc inside the
 * rings and a thin circle outside them complete the wheel.
 */
#include "art/orbit/bit_wheel.h"

#include <algorithm>
#include <numbers>

#include "art/color_shift.h"
#include "art/orbit/marks.h"
#include "render/arc_band.h"
#include "render/disc.h"
#include "render/fill.h"

namespace quorbel::art::orbit {

namespace {

using std::numbers::pi;

// Accent 0 a step lighter on dark palettes and darker on light ones, the way
// region colours step, so alternate rings read apart from the ink ones.
render::Rgb odd_ring_colour(const Palette& palette) {
    return shift_color(palette.accents[0], 1.0, palette.dark ? 0.05 : -0.02);
}

}  // namespace

std::vector<std::uint8_t> bit_wheel_bytes(const analysis::Genome& genome) {
    std::vector<std::uint8_t> bytes(genome.sha256.begin(), genome.sha256.end());
    const auto append = [&bytes](auto first, std::uint64_t available) {
        bytes.insert(bytes.end(), first, first + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(available, 24)));
    };
    // Fewer than 8 entry bytes count as none. The head then needs 65 bytes to offer at least one
    // past the first 64: 70 head bytes add 6. If neither is long enough, the digest stands alone.
    if (genome.entry_bytes.size() >= 8) {
        append(genome.entry_bytes.begin(), genome.entry_bytes.size());
    } else if (genome.head_bytes.size() >= 65) {
        append(genome.head_bytes.begin() + 64, genome.head_bytes.size() - 64);
    }
    return bytes;
}

void paint_bit_wheel(render::Canvas& canvas, const StyleContext& ctx, const OrbitLayout& layout) {
    const Palette& palette = ctx.palette;
    const std::vector<std::uint8_t> bytes = bit_wheel_bytes(ctx.genome);
    // The digest is always in the list, so the divisions by n below are never by zero.
    const double n = static_cast<double>(bytes.size());
    const double R = layout.radius;
    const double r_in = 0.055 * R;
    const double r_out = 0.165 * R;
    const double step = (r_out - r_in) / 8.0;
    // Padding of 0.14 on either side of a band of 0.72 fills the step exactly, so neighbouring
    // rings stay apart by 0.28 of a step.
    const double pad = 0.14 * step;
    const double band = 0.72 * step;
    const double cell = 2.0 * pi / n * 0.82;  // each byte's cells cover 82 % of its angle
    const render::Rgb odd = odd_ring_colour(palette);
    for (int k = 0; k < 8; ++k) {
        const render::Rgb colour = k % 2 == 0 ? palette.ink : odd;
        const double r0 = r_in + k * step + pad;
        const double r1 = r0 + band;
        for (std::uint64_t j = 0; j < bytes.size(); ++j) {
            if (((bytes[j] >> k) & 1) == 0) continue;
            // Byte 0 starts at -pi / 2. A cell begins at the start of its slot, so the whole gap
            // comes after it.
            const double a = static_cast<double>(j) * 2.0 * pi / n - pi / 2.0;
            const std::vector<render::Point> ring[1] = {
                render::arc_band(layout.centre.x, layout.centre.y, r0, r1, a, a + cell, 4)};
            render::fill_rings(canvas, ring, layout.fill_blend, render::solid_paint(colour, 0.88f), 0.0f);
        }
    }
    const render::Point c = layout.centre;
    render::fill_disc(canvas, c.x, c.y, r_in * 0.55, plain_paint(palette.accents[0], 0.9f, layout.fill_blend));
    // The circle lies a quarter step beyond the outermost ring; its thickness is in units and does
    // not follow the radius.
    render::fill_ring(canvas, c.x, c.y, r_out + step / 4.0, r_out + step / 4.0 + 0.0008,
                      plain_paint(palette.ink, 0.5f, render::BlendMode::Normal));
}

}  // namespace quorbel::art::orbit
