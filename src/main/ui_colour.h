#pragma once
// Translucent colours for the toolkit's painter, which blends with straight
// (not premultiplied) alpha: a colour given premultiplied is divided back.
#include <imgui.h>

#include <cstdint>

#include "render/rgb.h"

namespace quorbel::main {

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

}  // namespace quorbel::main
