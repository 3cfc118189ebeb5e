/*
 * Writes the side labels of the Strata style. Runs of rows that share a region are found first,
 * and runs of three or more get a dot, a name, an offset and a size beside their first row. Text
 * size and spacing follow the row step.
 */
#include "art/strata/labels.h"

#include <algorithm>

#include <fmt/format.h>

#include "art/export.h"
#include "common/utf8.h"
#include "render/disc.h"
#include "render/text.h"

namespace quorbel::art::strata {

std::string strata_label_name(std::string_view name) { return first_characters(name, 18); }

// The width of 10 counts the 0x: 0x1a400 becomes 0x0001a400, and longer offsets grow instead of
// being cut.
std::string strata_label_offset(std::uint64_t offset) { return fmt::format("{:#010x}", offset); }

// Jumps from run to run. Regions 0 0 0 1 1 2 2 2 give rows 0 and 5; the run of two is skipped.
std::vector<std::uint64_t> strata_label_rows(const std::vector<StrataRow>& rows) {
    std::vector<std::uint64_t> firsts;
    for (std::uint64_t first = 0; first < rows.size();) {
        std::uint64_t end = first + 1;
        while (end < rows.size() && rows[end].region == rows[first].region) ++end;
        if (end - first >= 3) firsts.push_back(first);
        first = end;
    }
    return firsts;
}

void paint_strata_labels(render::Canvas& canvas, const StyleContext& ctx, const std::vector<StrataRow>& rows,
                         double step) {
    const ContentRect& rect = ctx.rect;
    const Palette& palette = ctx.palette;
    const render::FontFace& mono = ctx.fonts.mono;
    const double width = rect.x1 - rect.x0;
    // Follows the step between about 0.0069 and 0.0106, and is held constant outside that.
    const double s = std::clamp(0.9 * step, 0.0062, 0.0095);
    const auto ink = [&](float opacity) {
        return render::Paint{palette.ink, opacity, 0.0f, render::BlendMode::Normal};
    };

    for (std::uint64_t first : strata_label_rows(rows)) {
        const std::uint64_t index = rows[first].region;
        const analysis::Region& region = ctx.genome.regions[index];
        const double y = rows[first].y;
        // Uses the same kind and index as the ridge fill, so the dot matches its region's ridges.
        render::fill_disc(
            canvas, rect.x0 + 0.035 * width, y - 0.32 * s, 0.28 * s,
            render::Paint{region_color(palette, region.kind, index), 1.0f, 0.0f, render::BlendMode::Normal});
        render::draw_text(canvas, mono, strata_label_name(region.name), rect.x0 + 0.05 * width, y, s, 0.0,
                          render::TextAlign::Left, ink(0.62f));
        const double right = rect.x1 - 0.035 * width;
        render::draw_text(canvas, mono, strata_label_offset(region.offset), right, y, s, 0.0, render::TextAlign::Right,
                          ink(0.45f));
        render::draw_text(canvas, mono, group_thousands(region.size) + " B", right, y + 1.35 * s, 0.85 * s, 0.0,
                          render::TextAlign::Right, ink(0.32f));
    }
}

}  // namespace quorbel::art::strata
