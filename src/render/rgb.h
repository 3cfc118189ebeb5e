#pragma once
// The colour triple of all drawing: sRGB-encoded channels, nominally 0..1.
// Drawing keeps them as they are (no linear light, no clamping); only the
// 8-bit conversion clamps.

namespace quorbel::render {

struct Rgb {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

}  // namespace quorbel::render
