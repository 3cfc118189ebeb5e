/*
 * Draws chips as recoloured ImGui buttons with an outline painted over them, and builds the style
 * and aspect pickers out of rows of them. A picker walks the enum's values from 0, draws a chip
 * for each and writes a clicked value straight into the caller's setting. The style picker
 * measures a chip before drawing it, to decide whether it still fits on the row.
 */
#include "main/chip.h"

#include <string>

#include "main/theme.h"
#include "main/widgets.h"

namespace quorbel::main {

namespace {

constexpr TextStyle CHIP_TEXT{13.5f};
constexpr float CHIP_HEIGHT = 30.0f;
constexpr float CHIP_ROUNDING = 7.0f;

// Must agree with the width ImGui gives the button in chip_button: the same font plus the frame
// padding on both sides. Otherwise chips would wrap too early or run past the edge.
float chip_width(std::string_view label) {
    return text_size(CHIP_TEXT, label).x + ImGui::GetStyle().FramePadding.x * 2.0f;
}

// Keeps the next item of width on the current row when it fits before the
// right edge of the content region, else lets it start a new row.
void same_line_if_fits(float width) {
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    ImGui::SameLine();
    // With the right edge at 300 and the cursor at 250, a chip 60 wide would end at 310 and wraps;
    // one 50 wide ends at 300 and stays.
    if (ImGui::GetCursorScreenPos().x + width > right) {
        ImGui::NewLine();
    }
}

}  // namespace

bool chip_button(bool selected, std::string_view label) {
    const std::string text(label);
    const ScopedFont font(CHIP_TEXT);
    ImGui::PushStyleColor(ImGuiCol_Text, selected ? Theme::text : Theme::muted);
    ImGui::PushStyleColor(ImGuiCol_Button, selected ? Theme::card_hover : Theme::card);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, Theme::card_hover);
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, Theme::card_hover);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, CHIP_ROUNDING);
    // The outline is drawn below, so that its width can follow the state.
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    const bool clicked = ImGui::Button(text.c_str(), ImVec2(0.0f, CHIP_HEIGHT));
    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(4);

    // The hover and active queries refer to the last item, so no other item may come between the
    // button and this line.
    const ImU32 outline =
        selected ? Theme::accent : outline_colour(ImGui::IsItemHovered(), ImGui::IsItemActive(), Theme::border);
    outline_inside(ImGui::GetWindowDrawList(), ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), outline, CHIP_ROUNDING,
                   selected ? 1.2f : 1.0f);
    return clicked;
}

void style_picker(art::Style& style) {
    ImGui::PushID("style");
    for (std::uint8_t v = 0; v <= 4; ++v) {
        const auto value = static_cast<art::Style>(v);
        const std::string_view text = art::style_display_text(value);
        if (v > 0) same_line_if_fits(chip_width(text));
        if (chip_button(style == value, text)) style = value;
    }
    ImGui::PopID();
}

void aspect_picker(art::Aspect& aspect) {
    ImGui::PushID("aspect");
    for (std::uint8_t v = 0; v <= 2; ++v) {
        const auto value = static_cast<art::Aspect>(v);
        if (v > 0) ImGui::SameLine();
        if (chip_button(aspect == value, art::aspect_display_text(value))) aspect = value;
    }
    ImGui::PopID();
}

}  // namespace quorbel::main
