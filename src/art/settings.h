#pragma once
// The five settings an artwork is painted from, copied by value into every
// paint and export job, with their identifiers and display texts.
#include <cstdint>
#include <string_view>

namespace quorbel::art {

enum class Style : std::uint8_t { Auto = 0, Flux = 1, Orbit = 2, Strata = 3, Mosaic = 4 };

enum class PaletteChoice : std::uint8_t {
    Auto = 0,
    Paper = 1,
    Nocturne = 2,
    Terra = 3,
    Graphite = 4,
    Ember = 5,
    Tide = 6,
};

// Any byte other than Square and Portrait reads as Landscape.
enum class Aspect : std::uint8_t { Square = 0, Portrait = 1, Landscape = 2 };

struct RenderSettings {
    std::uint32_t variation = 0;  // 0 is the canonical artwork
    PaletteChoice palette = PaletteChoice::Auto;
    Style style = Style::Auto;
    Aspect aspect = Aspect::Portrait;
    bool frame = true;  // gallery mat with caption

    friend bool operator==(const RenderSettings&, const RenderSettings&) = default;
};
static_assert(sizeof(RenderSettings) == 8);

// "flux", "orbit", "strata", "mosaic"; a concrete style only (Auto has none).
std::string_view style_identifier(Style style);
// "Auto", "Flux", "Orbit", "Strata", "Mosaic".
std::string_view style_display_text(Style style);

// "auto", "paper", ..., "tide".
std::string_view palette_identifier(PaletteChoice choice);
// "Auto (from data)", "Paper", ..., "Tide".
std::string_view palette_menu_text(PaletteChoice choice);

// "square", "portrait", "landscape".
std::string_view aspect_identifier(Aspect aspect);
// "Square 1:1", "Portrait 4:5", "Landscape 16:9".
std::string_view aspect_display_text(Aspect aspect);

struct CanvasSize {
    std::uint64_t width = 0;
    std::uint64_t height = 0;

    friend bool operator==(const CanvasSize&, const CanvasSize&) = default;
};

// a x a, (4a div 5) x a, or a x (9a div 16) for a long side of a pixels.
CanvasSize canvas_size(Aspect aspect, std::uint64_t long_side);

}  // namespace quorbel::art
