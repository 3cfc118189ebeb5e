/*
 * Words the badge and draws it; a running paint wins over a waiting change, so a fraction of 0.42
 * reads 42% even while dirty is set.
 */
#include "main/repaint_badge.h"

#include <fmt/format.h>

#include "main/theme.h"
#include "main/widgets.h"

namespace quorbel::main {

std::optional<std::string> repaint_badge_text(std::optional<float> painting_fraction, bool dirty) {
    if (painting_fraction) return fmt::format("repainting  {:>3.0f}%", *painting_fraction * 100.0f);
    if (dirty) return std::string("repainting");
    return std::nullopt;
}

void paint_badge(ImDrawList* painter, ImVec2 centre, const std::string& text) {
    const TextStyle style = mono(11.5f);
    const float tw = text_size(style, text).x;
    const float half = (tw + 24.0f) / 2.0f;
    // The radius of 11 is half the height, which makes the ends half circles.
    painter->AddRectFilled(ImVec2(centre.x - half, centre.y - 11.0f), ImVec2(centre.x + half, centre.y + 11.0f),
                           Theme::card, 11.0f);
    draw_text(painter, style, centre, Anchor::CentreCentre, Theme::muted, text);
}

}  // namespace quorbel::main
