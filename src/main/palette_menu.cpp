/*
 * Draws one selectable entry per palette choice and writes a clicked one back.
 */
#include "main/palette_menu.h"

#include <imgui.h>

#include <string>

namespace quorbel::main {

void palette_menu(art::PaletteChoice& palette) {
    // Relies on the choices having the consecutive values 0 to 6.
    for (std::uint8_t v = 0; v <= 6; ++v) {
        const auto value = static_cast<art::PaletteChoice>(v);
        const std::string text(art::palette_menu_text(value));
        if (ImGui::Selectable(text.c_str(), palette == value)) palette = value;
    }
}

}  // namespace quorbel::main
