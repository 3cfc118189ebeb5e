#pragma once
// Translucent colours for the toolkit's painter, which blends with straight
// (not premultiplied) alpha: a colour given premultiplied is divided back.
#include <imgui.h>

#include <cstdint>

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

}  // namespace quorbel::main
