#pragma once
// The fixed colours of the user interface and how they and the text styles
// are installed into the GUI toolkit's style.
//
//   Theme::text, Theme::muted, ...      opaque sRGB colours, as packed GUI colours
//   with_alpha(colour, alpha)           the same colour, premultiplied by alpha
//   at_alpha, from_premultiplied,       translucent and art colours for the toolkit's
//   opaque_colour                       painter, which blends with straight alpha
//   apply_theme(style)                  the dark theme's visuals
//   apply_theme_text_styles(style)      spacing and widget heights
#include <cstdint>

#include <imgui.h>

#include "render/rgb.h"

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

// The toolkit's painter blends with straight (not premultiplied) alpha; the
// three below give it such colours.

// An opaque colour at alpha (0..255).
constexpr ImU32 at_alpha(ImU32 opaque, std::uint8_t alpha) {
    return (opaque & ~IM_COL32_A_MASK) | (static_cast<ImU32>(alpha) << IM_COL32_A_SHIFT);
}

// The straight-alpha colour of premultiplied r, g, b, a (each channel
// divided by a, rounded to nearest).
constexpr ImU32 from_premultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    if (a == 0) return 0;
    const auto unmultiply = [a](std::uint8_t c) {
        const unsigned v = (static_cast<unsigned>(c) * 255u + a / 2u) / a;
        return v > 255u ? 255u : v;
    };
    return IM_COL32(unmultiply(r), unmultiply(g), unmultiply(b), a);
}

// An art colour as an opaque 8-bit colour: each channel clamped to 0..1,
// times 255, plus 0.5, truncated (a NaN channel counts as 0).
constexpr ImU32 opaque_colour(render::Rgb colour) {
    const auto channel = [](float c) {
        const float clamped = !(c > 0.0f) ? 0.0f : (c > 1.0f ? 1.0f : c);
        return static_cast<ImU32>(clamped * 255.0f + 0.5f);
    };
    return IM_COL32(channel(colour.r), channel(colour.g), channel(colour.b), 255);
}

// A packed colour as the style's float colour.
ImVec4 to_vec4(ImU32 colour);

// The dark visuals: the toolkit's dark defaults with the theme's colours,
// strokes and corner radii.
void apply_theme(ImGuiStyle& style);

// Button padding and the 26-point height of interactive widgets.
void apply_theme_text_styles(ImGuiStyle& style);

}  // namespace quorbel::main
