/*
 * Lays out and draws one toast in the current ImGui window. toast_card measures the text first,
 * because the card's width follows from it, and toast_layout turns that width into positions by
 * arithmetic alone. The card is only painted; the button over it is a real ImGui item that takes
 * clicks.
 */
#include "main/toast_card.h"

#include "main/theme.h"
#include "main/widgets.h"

namespace quorbel::main {

namespace {

constexpr TextStyle TOAST_TEXT{14.0f};

}  // namespace

ToastLayout toast_layout(ScreenRect panel, float text_width, bool reveals) {
    const float cx = (panel.min.x + panel.max.x) * 0.5f;
    const float bottom = panel.max.y;
    // Half the card's width: a text 200 wide gives 120, or 180 with the button.
    const float half = (text_width + 40.0f + (reveals ? 120.0f : 0.0f)) / 2.0f;
    ToastLayout layout;
    layout.card = {ImVec2(cx - half, bottom - 53.0f), ImVec2(cx + half, bottom - 15.0f)};
    layout.button = {ImVec2(layout.card.max.x - 120.0f, layout.card.min.y + 5.0f),
                     ImVec2(layout.card.max.x - 10.0f, layout.card.min.y + 33.0f)};
    // This is the card's middle, halfway between bottom - 53 and bottom - 15.
    layout.text_at = ImVec2(layout.card.min.x + 20.0f, bottom - 34.0f);
    return layout;
}

void toast_card(const Toast& toast, ScreenRect panel, platform::Gui& gui) {
    const float tw = text_size(TOAST_TEXT, toast.text).x;
    const ToastLayout layout = toast_layout(panel, tw, toast.reveal.has_value());
    ImDrawList* painter = ImGui::GetWindowDrawList();
    // Half the card's height of 38, so the ends are round.
    constexpr float ROUNDING = 19.0f;
    painter->AddRectFilled(layout.card.min, layout.card.max, toast.is_error ? Theme::error_card : Theme::card_hover,
                           ROUNDING);
    // A 1-point outline inside the card's edge.
    painter->AddRect(ImVec2(layout.card.min.x + 0.5f, layout.card.min.y + 0.5f),
                     ImVec2(layout.card.max.x - 0.5f, layout.card.max.y - 0.5f),
                     toast.is_error ? Theme::error : Theme::border, ROUNDING, 0, 1.0f);
    draw_text(painter, TOAST_TEXT, layout.text_at, Anchor::LeftCentre, Theme::text, toast.text);
    if (!toast.reveal) return;

    // ImGui places the next item at its cursor, so it moves onto the painted card first.
    ImGui::SetCursorScreenPos(layout.button.min);
    bool clicked = false;
    {
        const ScopedFont font(TextStyle{12.5f});
        ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 14.0f);
        clicked = ImGui::Button("Show in folder", ImVec2(layout.button.max.x - layout.button.min.x,
                                                         layout.button.max.y - layout.button.min.y));
        ImGui::PopStyleVar();
    }
    // Acts after the font and the rounding are restored.
    if (clicked) gui.show_in_folder(*toast.reveal);
}

}  // namespace quorbel::main
