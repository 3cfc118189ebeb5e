#include "main/central_view.h"

#include <algorithm>

#include "main/choose_buttons.h"
#include "main/repaint_badge.h"
#include "main/theme.h"
#include "main/toast_card.h"
#include "main/widgets.h"

namespace quorbel::main {

namespace {

ImVec2 centre_of(ScreenRect r) { return ImVec2((r.min.x + r.max.x) * 0.5f, (r.min.y + r.max.y) * 0.5f); }

void error_view(const App& app, ImDrawList* painter, ImVec2 c) {
    draw_text(painter, TextStyle{22.0f}, ImVec2(c.x, c.y - 16.0f), Anchor::CentreCentre, Theme::text,
              "Couldn't read that file");
    draw_text(painter, mono(13.0f), ImVec2(c.x, c.y + 14.0f), Anchor::CentreCentre, Theme::error, *app.error);
}

void busy_view(const App& app, ImDrawList* painter, ImVec2 c) {
    const Job& job = app.analysing ? *app.analysing : *app.painting;
    const ProgressSnapshot progress = job.progress->snapshot();
    draw_text(painter, TextStyle{20.0f}, ImVec2(c.x, c.y - 30.0f), Anchor::CentreCentre, Theme::text,
              app.analysing ? "Reading the bytes" : "Painting");
    painter->AddRectFilled(ImVec2(c.x - 130.0f, c.y - 2.0f), ImVec2(c.x + 130.0f, c.y + 2.0f), Theme::card_hover,
                           2.0f);
    const float f = busy_bar_fraction(progress.fraction);
    painter->AddRectFilled(ImVec2(c.x - 130.0f, c.y - 2.0f), ImVec2(c.x - 130.0f + 260.0f * f, c.y + 2.0f),
                           Theme::accent, 2.0f);
    draw_text(painter, mono(12.0f), ImVec2(c.x, c.y + 22.0f), Anchor::CentreCentre, Theme::muted, progress.label);
}

void welcome_view(App& app, const platform::GuiHandle& gui, ImDrawList* painter, ImVec2 c) {
    painter->AddImage(reinterpret_cast<ImTextureID>(app.logo_texture.id()), ImVec2(c.x - 75.0f, c.y - 195.0f),
                      ImVec2(c.x + 75.0f, c.y - 45.0f));
    draw_text(painter, TextStyle{26.0f}, c, Anchor::CentreCentre, Theme::text, "Every program has a shape.");
    constexpr const char* LINES[] = {
        "quorbel reads the real bytes of an application \u2014 its sections, entropy,",
        "strings, imported libraries and recurring sequences \u2014 and paints them",
        "into a unique, reproducible artwork you can print.",
    };
    for (int i = 0; i < 3; ++i) {
        draw_text(painter, TextStyle{14.0f}, ImVec2(c.x, c.y + 40.0f + 20.0f * static_cast<float>(i)),
                  Anchor::CentreCentre, Theme::muted, LINES[i]);
    }

    ImGui::SetCursorScreenPos(ImVec2(c.x - 110.0f, c.y + 109.0f));
    bool clicked = false;
    {
        const ScopedFont font(TextStyle{15.0f});
        ImGui::PushStyleColor(ImGuiCol_Text, Theme::on_accent);
        ImGui::PushStyleColor(ImGuiCol_Button, Theme::accent);
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, Theme::accent);
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, Theme::accent);
        ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 21.0f);
        clicked = ImGui::Button("Choose an application\u2026", ImVec2(220.0f, 42.0f));
        ImGui::PopStyleVar();
        ImGui::PopStyleColor(4);
    }
    draw_text(painter, TextStyle{12.5f}, ImVec2(c.x, c.y + 176.0f), Anchor::CentreCentre, Theme::muted,
              "or drag one onto this window");
    if (clicked) choose_file_dialog(app, gui);
}

void preview_view(const App& app, const platform::Gui& gui, ImDrawList* painter, ScreenRect panel) {
    const platform::Texture& texture = *app.preview_texture;
    const ScreenRect image = fit_preview(panel, static_cast<float>(texture.width()),
                                         static_cast<float>(texture.height()), gui.pixels_per_point());
    for (int i = 0; i < SHADOW_LAYERS; ++i) {
        const ShadowLayer layer = shadow_layer(image, i);
        painter->AddRectFilled(layer.rect.min, layer.rect.max, layer.colour, layer.rounding);
    }
    painter->AddImage(reinterpret_cast<ImTextureID>(texture.id()), image.min, image.max);

    std::optional<float> painting_fraction;
    if (app.painting) painting_fraction = app.painting->progress->snapshot().fraction;
    if (const std::optional<std::string> badge = repaint_badge_text(painting_fraction, app.dirty)) {
        paint_badge(painter, ImVec2((image.min.x + image.max.x) * 0.5f, image.max.y + 16.0f), *badge);
    }
}

}  // namespace

CentralViewKind choose_central_view(bool has_error, bool has_preview, bool analysing_or_painting) {
    if (has_error) return CentralViewKind::Error;
    if (has_preview) return CentralViewKind::Preview;
    if (analysing_or_painting) return CentralViewKind::Busy;
    return CentralViewKind::Welcome;
}

float busy_bar_fraction(float fraction) { return std::min(1.0f, std::max(0.02f, fraction)); }

void central_view(App& app, const platform::GuiHandle& gui, ScreenRect panel) {
    ImDrawList* painter = ImGui::GetWindowDrawList();
    painter->PushClipRect(panel.min, panel.max, true);
    const ImVec2 c = centre_of(panel);
    switch (choose_central_view(app.error.has_value(), app.preview_texture.has_value(),
                                app.analysing || app.painting)) {
        case CentralViewKind::Error: error_view(app, painter, c); break;
        case CentralViewKind::Preview: preview_view(app, *gui, painter, panel); break;
        case CentralViewKind::Busy: busy_view(app, painter, c); break;
        case CentralViewKind::Welcome: welcome_view(app, gui, painter, c); break;
    }
    // Over every view, the error view too: a toast that waited under it
    // would otherwise run out its time unseen.
    if (app.toast) toast_card(*app.toast, panel, *gui);
    painter->PopClipRect();
}

}  // namespace quorbel::main
