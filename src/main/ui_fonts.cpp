#include "main/ui_fonts.h"

#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "render/embedded_fonts.h"

namespace quorbel::main {

namespace {

// Every size the window's texts are drawn at, in points.
constexpr std::array PROPORTIONAL_SIZES{10.5f, 11.0f, 11.5f, 12.0f, 12.5f, 13.0f, 13.5f, 14.0f,
                                        15.0f, 15.5f, 17.0f, 20.0f, 22.0f, 26.0f, 27.0f, 28.0f};
constexpr std::array MONOSPACE_SIZES{10.5f, 11.0f, 11.5f, 12.0f, 12.5f, 13.0f};

// Latin with its supplements and extensions, Greek and Cyrillic (names of
// files and products), general punctuation (dashes, ellipsis), arrows, the
// minus sign and the replacement character.
constexpr ImWchar GLYPH_RANGES[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x04FF, 0x2010, 0x2044,
                                    0x2190, 0x2193, 0x2212, 0x2212, 0xFFFD, 0xFFFD, 0};

struct LoadedFont {
    TextFamily family;
    float size;
    ImFont* font;
};

std::vector<LoadedFont>& loaded() {
    static std::vector<LoadedFont> fonts;
    return fonts;
}

void add_face(TextFamily family, std::span<const std::uint8_t> bytes, std::span<const float> sizes,
              float pixels_per_point) {
    ImGuiIO& io = ImGui::GetIO();
    for (const float size : sizes) {
        ImFontConfig config;
        // The bytes are the program's own constant data: the atlas reads
        // them in place and must never free them.
        config.FontDataOwnedByAtlas = false;
        config.OversampleH = 2;
        config.OversampleV = 1;
        void* data = const_cast<std::uint8_t*>(bytes.data());
        ImFont* font = io.Fonts->AddFontFromMemoryTTF(data, static_cast<int>(bytes.size()), size * pixels_per_point,
                                                      &config, GLYPH_RANGES);
        loaded().push_back({family, size, font});
    }
}

}  // namespace

void load_ui_fonts(float pixels_per_point) {
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    loaded().clear();
    add_face(TextFamily::Proportional, render::ubuntu_light_ttf(), PROPORTIONAL_SIZES, pixels_per_point);
    add_face(TextFamily::Monospace, render::hack_regular_ttf(), MONOSPACE_SIZES, pixels_per_point);
    // Glyphs are rasterised at physical pixels and drawn back at points.
    io.FontGlobalScale = 1.0f / pixels_per_point;
    io.FontDefault = ui_font(TextFamily::Proportional, BODY_TEXT_SIZE);
}

ImFont* ui_font(TextFamily family, float size) {
    ImFont* best = nullptr;
    float best_distance = INFINITY;
    for (const LoadedFont& f : loaded()) {
        const float distance = std::abs(f.size - size);
        if (f.family == family && distance < best_distance) {
            best = f.font;
            best_distance = distance;
        }
    }
    return best;
}

}  // namespace quorbel::main
