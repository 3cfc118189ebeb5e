/*
 * Maps the settings' enum values to fixed identifiers and display texts, and an aspect to pixel
 * dimensions. The texts sit in constant tables indexed by enum value, so table order and
 * enumerator order must change together. The returned views point at literals and never expire.
 */
#include "art/settings.h"

#include <array>
#include <cassert>
#include <cstddef>

namespace quorbel::art {

namespace {

// Auto has no entry in the style tables, hence the - 1 at each lookup; the palette tables do hold
// Auto at index 0 and are indexed directly.
constexpr std::array<std::string_view, 4> STYLE_IDENTIFIERS = {"flux", "orbit", "strata", "mosaic"};
constexpr std::array<std::string_view, 4> STYLE_TEXTS = {"Flux", "Orbit", "Strata", "Mosaic"};
constexpr std::array<std::string_view, 7> PALETTE_IDENTIFIERS = {"auto",     "paper", "nocturne", "terra",
                                                                 "graphite", "ember", "tide"};
constexpr std::array<std::string_view, 7> PALETTE_TEXTS = {"Auto (from data)", "Paper", "Nocturne", "Terra",
                                                           "Graphite",         "Ember", "Tide"};
constexpr std::array<std::string_view, 3> ASPECT_IDENTIFIERS = {"square", "portrait", "landscape"};
constexpr std::array<std::string_view, 3> ASPECT_TEXTS = {"Square 1:1", "Portrait 4:5", "Landscape 16:9"};

std::size_t aspect_index(Aspect aspect) {
    const auto value = static_cast<std::size_t>(aspect);
    return value < 2 ? value : 2;
}

}  // namespace

std::string_view style_identifier(Style style) {
    assert(style != Style::Auto && static_cast<std::size_t>(style) <= 4);
    return STYLE_IDENTIFIERS[static_cast<std::size_t>(style) - 1];
}

std::string_view style_display_text(Style style) {
    // Answered before the lookup, since 0 - 1 would wrap to a huge index.
    if (style == Style::Auto) return "Auto";
    return STYLE_TEXTS[static_cast<std::size_t>(style) - 1];
}

std::string_view palette_identifier(PaletteChoice choice) {
    return PALETTE_IDENTIFIERS[static_cast<std::size_t>(choice)];
}

std::string_view palette_menu_text(PaletteChoice choice) { return PALETTE_TEXTS[static_cast<std::size_t>(choice)]; }

std::string_view aspect_identifier(Aspect aspect) { return ASPECT_IDENTIFIERS[aspect_index(aspect)]; }

std::string_view aspect_display_text(Aspect aspect) { return ASPECT_TEXTS[aspect_index(aspect)]; }

// Multiplies before dividing to lose less to truncation: a landscape long side of 1000 gives 9000
// / 16 = 562, while dividing first would give 558.
CanvasSize canvas_size(Aspect aspect, std::uint64_t long_side) {
    switch (aspect_index(aspect)) {
        case 0: return {long_side, long_side};
        case 1: return {4 * long_side / 5, long_side};
        default: return {long_side, 9 * long_side / 16};
    }
}

}  // namespace quorbel::art
