#pragma once
// Palettes and colour: every art colour is chosen in Oklch and converted to
// sRGB-encoded Rgb once, when it is picked.
#include <array>
#include <cstdint>
#include <string_view>

#include "analysis/genome.h"
#include "art/settings.h"
#include "render/rgb.h"

namespace quorbel::art {

using render::Rgb;

struct Palette {
    std::array<Rgb, 6> accents{};
    std::string_view name;  // "Paper", "Nocturne", "Terra", "Graphite", "Ember" or "Tide"
    Rgb background;         // unframed background and top of the content gradient
    Rgb background_end;     // bottom of the content gradient
    Rgb ink;
    Rgb muted;
    bool dark = false;  // Nocturne and Ember
};

struct Oklab {
    double L = 0;
    double a = 0;
    double b = 0;
};

// The palette's base hue t in degrees, 0 <= t < 360: a hash of the identity
// seed and the variation, so every choice of one input shares it.
double palette_hue(std::uint64_t identity_seed, std::uint32_t variation);

// Auto is resolved from the genome, the variation and a random term.
Palette build_palette(const analysis::Genome& genome, PaletteChoice choice, std::uint32_t variation);

// Reduces the chroma until the colour fits the sRGB gamut; channels in 0..1.
Rgb oklch_to_rgb(double L, double C, double h_degrees);

Oklab rgb_to_oklab(Rgb colour);

// Raises yellows (hues near 98 degrees) toward lightness 0.87.
double lift_lightness(double L, double C, double h_degrees);

// The colour of a region kind's palette slot, stepped in lightness by index.
Rgb region_color(const Palette& palette, analysis::RegionKind kind, std::uint64_t index);

}  // namespace quorbel::art
