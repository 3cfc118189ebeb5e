/*
 * Turns the packed theme colours into ImGui's style. apply_theme resets all colours to ImGui's
 * dark defaults and then overwrites the ones it names, so an entry left out keeps its default. The
 * two apply functions write separate fields of the style, so either may run first.
 */
#include "main/theme.h"

namespace quorbel::main {

ImU32 with_alpha(ImU32 colour, std::uint8_t alpha) {
    // Scales one channel and shifts it back to its own place; the IM_COL32 shifts keep this right
    // for whichever byte order ImGui packs.
    const auto scaled = [&](int shift) {
        const unsigned channel = (colour >> shift) & 0xFFu;
        // Adding 127 before the division rounds to nearest: channel 11 at alpha 160 gives (1760 +
        // 127) / 255 = 7, where plain division would give 6.
        return static_cast<ImU32>((channel * alpha + 127u) / 255u) << shift;
    };
    // The colour's own alpha byte is ignored and replaced by alpha.
    return scaled(IM_COL32_R_SHIFT) | scaled(IM_COL32_G_SHIFT) | scaled(IM_COL32_B_SHIFT) |
           (static_cast<ImU32>(alpha) << IM_COL32_A_SHIFT);
}

ImVec4 to_vec4(ImU32 colour) { return ImGui::ColorConvertU32ToFloat4(colour); }

void apply_theme(ImGuiStyle& style) {
    // The system's light or dark preference is never asked: always dark.
    ImGui::StyleColorsDark(&style);
    ImVec4* c = style.Colors;
    // Labels, frames and widgets at rest.
    c[ImGuiCol_Text] = to_vec4(Theme::text);
    c[ImGuiCol_TextDisabled] = to_vec4(Theme::muted);
    c[ImGuiCol_Border] = to_vec4(Theme::border);
    // ImGui draws a frame's border a second time, offset, in this colour; clear leaves the single
    // line.
    c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_FrameBg] = to_vec4(Theme::card);
    c[ImGuiCol_Button] = to_vec4(Theme::card);
    c[ImGuiCol_CheckMark] = to_vec4(Theme::text);
    c[ImGuiCol_SliderGrab] = to_vec4(Theme::accent);
    // Hovered, pressed and open widgets.
    c[ImGuiCol_FrameBgHovered] = to_vec4(Theme::card_hover);
    c[ImGuiCol_ButtonHovered] = to_vec4(Theme::card_hover);
    c[ImGuiCol_HeaderHovered] = to_vec4(Theme::card_hover);
    c[ImGuiCol_FrameBgActive] = to_vec4(Theme::card_hover);
    c[ImGuiCol_ButtonActive] = to_vec4(Theme::card_hover);
    c[ImGuiCol_HeaderActive] = to_vec4(Theme::card_hover);
    c[ImGuiCol_SliderGrabActive] = to_vec4(Theme::accent);
    // Selection, progress, hyperlinks and the deepest backgrounds.
    c[ImGuiCol_Header] = to_vec4(Theme::selection);
    c[ImGuiCol_TextSelectedBg] = to_vec4(Theme::selection);
    c[ImGuiCol_NavHighlight] = to_vec4(Theme::accent);
    c[ImGuiCol_PlotHistogram] = to_vec4(Theme::accent);
    c[ImGuiCol_PlotLines] = to_vec4(Theme::accent);
    c[ImGuiCol_ScrollbarBg] = to_vec4(Theme::deep);
    c[ImGuiCol_ScrollbarGrab] = to_vec4(Theme::border);
    c[ImGuiCol_ScrollbarGrabHovered] = to_vec4(Theme::card_hover);
    c[ImGuiCol_ScrollbarGrabActive] = to_vec4(Theme::accent);
    c[ImGuiCol_Separator] = to_vec4(Theme::border);
    // Windows, pop-ups and panels.
    c[ImGuiCol_WindowBg] = to_vec4(Theme::panel);
    // Child areas stay clear so that the panel behind them shows through.
    c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_PopupBg] = to_vec4(Theme::card);
    c[ImGuiCol_MenuBarBg] = to_vec4(Theme::card);
    c[ImGuiCol_TitleBg] = to_vec4(Theme::panel);
    c[ImGuiCol_TitleBgActive] = to_vec4(Theme::panel);
    c[ImGuiCol_ModalWindowDimBg] = to_vec4(with_alpha(Theme::deep, 160));

    // Frames show ImGuiCol_Border only while this is above 0.
    style.FrameBorderSize = 1.0f;
    style.FrameRounding = 7.0f;
    style.GrabRounding = 7.0f;
    style.WindowRounding = 10.0f;
    style.ChildRounding = 10.0f;
    style.PopupRounding = 8.0f;
    style.PopupBorderSize = 1.0f;
    style.WindowBorderSize = 0.0f;
}

void apply_theme_text_styles(ImGuiStyle& style) {
    // A 14-point line plus twice the vertical padding makes the 26-point
    // height of interactive widgets.
    style.FramePadding = ImVec2(12.0f, 6.0f);
}

}  // namespace quorbel::main
