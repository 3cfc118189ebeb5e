#pragma once
// The fixed colours of the user interface and how they and the text styles
// are installed into the GUI toolkit's style.
//
//   Theme::text, Theme::muted, ...      opaque sRGB colours, as packed GUI colours
//   with_alpha(colour, alpha)           the same colour, premultiplied by alpha
//   apply_theme(style)                  the dark theme's visuals
//   apply_theme_text_styles(style)      spacing and widget heights
#include <cstdint>

#include <imgui.h>

namespace quorbel::main {

struct Theme {
    static constexpr ImU32 text = IM_COL32(234, 231, 224, 255);
    static constexpr ImU32 muted = IM_COL32(138, 140, 160, 255);
    static constexpr ImU32 accent = IM_COL32(255, 189, 110, 255);
    static constexpr ImU32 card = IM_COL32(27, 28, 40, 255);
    static constexpr ImU32 card_hover = IM_COL32(38, 40, 56, 255);
    static constexpr ImU32 border = IM_COL32(52, 54, 74, 255);
    static constexpr ImU32 on_accent = IM_COL32(28, 20, 12, 255);
    static constexpr ImU32 panel = IM_COL32(19, 20, 29, 255);
    static constexpr ImU32 backdrop = IM_COL32(13, 14, 20, 255);
    static constexpr ImU32 deep = IM_COL32(10, 11, 16, 255);
    static constexpr ImU32 error = IM_COL32(255, 99, 128, 255);
    static constexpr ImU32 error_card = IM_COL32(70, 26, 36, 255);
    static constexpr ImU32 selection = IM_COL32(120, 82, 40, 255);
};

// The colour scaled by alpha (0..255) in every channel: premultiplied, as
// the theme's translucent colours are given ("accent at 70 %" is 179, 132,
// 77, 179).
ImU32 with_alpha(ImU32 colour, std::uint8_t alpha);

// A packed colour as the style's float colour.
ImVec4 to_vec4(ImU32 colour);

// The dark visuals: the toolkit's dark defaults with the theme's colours,
// strokes and corner radii.
void apply_theme(ImGuiStyle& style);

// Button padding and the 26-point height of interactive widgets.
void apply_theme_text_styles(ImGuiStyle& style);

}  // namespace quorbel::main
