/*
 * Draws the central panel from the App's state: one of four views, with the toast on top. The
 * layout functions only turn numbers into rectangles and text, and the drawing functions paint
 * what they return. Nothing is remembered here between calls, so a finished job or a new error
 * shows the next time central_view runs. Clicks are acted on only after the button's style has
 * been taken off again.
 */
#include "main/central_view.h"

// [SECTION] preview layout  the picture's fit in the panel and its shadow
// [SECTION] repaint badge   the capsule under the preview while a newer one is painted
// [SECTION] toast card      the message at the bottom, with "Show in folder" for an export
// [SECTION] views           error, busy, welcome and preview, and the one shown each frame

#include <fmt/format.h>

#include <algorithm>

#include "main/application_dialog.h"
#include "main/theme.h"
#include "main/widgets.h"

namespace quorbel::main {

// [SECTION] preview layout

namespace {

// The margins are kept free on each side of the picture. The lower one also holds the repaint
// badge, whose capsule ends 27 below the picture, and toast_text uses the side margin to limit the
// card's width.
constexpr float PREVIEW_MARGIN_X = 40.0f;
constexpr float PREVIEW_MARGIN_Y = 34.0f;
// At most this many physical pixels per picture pixel.
constexpr float PREVIEW_MAX_SCREEN_PIXELS = 1.6f;

}  // namespace

// Scales by the tightest of three limits: the free width, the free height and the cap on
// enlargement. A 1500 x 1000 picture in a 1080 x 868 panel has 1000 x 800 free, so s = 0.667 and
// it is drawn 1000 x 667. A 200 x 100 picture at 2 pixels per point stops at s = 0.8, which is 320
// physical pixels wide. Width and height must be above zero.
ScreenRect fit_preview(ScreenRect panel, float width, float height, float pixels_per_point) {
    const ScreenRect area{ImVec2(panel.min.x + PREVIEW_MARGIN_X, panel.min.y + PREVIEW_MARGIN_Y),
                          ImVec2(panel.max.x - PREVIEW_MARGIN_X, panel.max.y - PREVIEW_MARGIN_Y)};
    const float area_w = area.max.x - area.min.x;
    const float area_h = area.max.y - area.min.y;
    const float s =
        std::min({area_w / width, area_h / height, PREVIEW_MAX_SCREEN_PIXELS / std::max(pixels_per_point, 0.5f)});
    const ImVec2 centre((area.min.x + area.max.x) * 0.5f, (area.min.y + area.max.y) * 0.5f);
    const ImVec2 half(width * s * 0.5f, height * s * 0.5f);
    return {ImVec2(centre.x - half.x, centre.y - half.y), ImVec2(centre.x + half.x, centre.y + half.y)};
}

// Each further layer is larger, lower and fainter, and their overlap makes a soft edge. Layer 5
// moves down 9 and grows by 8, so it starts 1 below the picture's top and ends 17 below its
// bottom. i must stay below SHADOW_LAYERS, as the alpha would otherwise reach zero and then go
// negative.
ShadowLayer shadow_layer(ScreenRect image, int i) {
    const float fi = static_cast<float>(i);
    const float down = 6.0f + 0.6f * fi;
    const float grow = 1.6f * fi;
    ShadowLayer layer;
    layer.rect = {ImVec2(image.min.x - grow, image.min.y + down - grow),
                  ImVec2(image.max.x + grow, image.max.y + down + grow)};
    layer.rounding = fi + 3.0f;
    layer.colour = IM_COL32(0, 0, 0, 2 * (SHADOW_LAYERS - i));
    return layer;
}

// [SECTION] repaint badge

std::optional<std::string> repaint_badge_text(std::optional<float> painting_fraction, bool dirty) {
    // The number is padded to three places, so 7% and 100% take the same width in the monospaced
    // font and the centred badge does not jitter. A running paint wins over dirty, even if the
    // settings changed again meanwhile.
    if (painting_fraction) return fmt::format("repainting  {:>3.0f}%", *painting_fraction * 100.0f);
    if (dirty) return std::string("repainting");
    return std::nullopt;
}

namespace {

// A capsule 22 high and 24 wider than the text, the text centred on centre.
void paint_badge(ImDrawList* painter, ImVec2 centre, const std::string& text) {
    const TextStyle style = mono(11.5f);
    const float tw = text_size(style, text).x;
    const float half = (tw + 24.0f) / 2.0f;
    // The radius is half the height, which makes the ends round.
    painter->AddRectFilled(ImVec2(centre.x - half, centre.y - 11.0f), ImVec2(centre.x + half, centre.y + 11.0f),
                           Theme::card, 11.0f);
    draw_text(painter, style, centre, Anchor::CentreCentre, Theme::muted, text);
}

}  // namespace

// [SECTION] toast card

ToastLayout toast_layout(ScreenRect panel, float text_width, bool reveals) {
    // The card hangs from the panel's bottom edge, centred, with 20 at each side of the text and
    // 120 more for the button. For a text 200 wide with a button in a panel from 0 to 1000, the
    // card spans 320 to 680, the text starts at 340 and the button takes 560 to 670. The button's
    // rectangle is filled in even when there is none to show.
    const float cx = (panel.min.x + panel.max.x) * 0.5f;
    const float bottom = panel.max.y;
    const float half = (text_width + 40.0f + (reveals ? 120.0f : 0.0f)) / 2.0f;
    ToastLayout layout;
    layout.card = {ImVec2(cx - half, bottom - 53.0f), ImVec2(cx + half, bottom - 15.0f)};
    layout.button = {ImVec2(layout.card.max.x - 120.0f, layout.card.min.y + 5.0f),
                     ImVec2(layout.card.max.x - 10.0f, layout.card.min.y + 33.0f)};
    layout.text_at = ImVec2(layout.card.min.x + 20.0f, bottom - 34.0f);
    return layout;
}

namespace {

constexpr TextStyle TOAST_TEXT{14.0f};

}  // namespace

// The 40 and 120 are the same allowances as in toast_layout and must change together with them. In
// a panel 1000 wide the card may take 920, which leaves 760 for text beside a button.
std::string toast_text(ScreenRect panel, std::string_view text, bool reveals) {
    const float card_limit = panel.max.x - panel.min.x - 2.0f * PREVIEW_MARGIN_X;
    return shorten_in_middle(TOAST_TEXT, text, card_limit - 40.0f - (reveals ? 120.0f : 0.0f));
}

namespace {

void toast_card(const Toast& toast, ScreenRect panel, platform::Gui& gui) {
    const std::string text = toast_text(panel, toast.text, toast.reveal.has_value());
    // Measured after shortening, so the card fits the text that is really drawn.
    const float tw = text_size(TOAST_TEXT, text).x;
    const ToastLayout layout = toast_layout(panel, tw, toast.reveal.has_value());
    ImDrawList* painter = ImGui::GetWindowDrawList();
    constexpr float ROUNDING = 19.0f;
    painter->AddRectFilled(layout.card.min, layout.card.max, toast.is_error ? Theme::error_card : Theme::card_hover,
                           ROUNDING);
    outline_inside(painter, layout.card.min, layout.card.max, toast.is_error ? Theme::error : Theme::border, ROUNDING);
    draw_text(painter, TOAST_TEXT, layout.text_at, Anchor::LeftCentre, Theme::text, text);
    if (!toast.reveal) return;

    // The card is only painted, but the button is a real widget and appears wherever the cursor
    // stands.
    ImGui::SetCursorScreenPos(layout.button.min);
    bool clicked = false;
    {
        const ScopedFont font(TextStyle{12.5f});
        ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 14.0f);
        const ImVec2 size(layout.button.max.x - layout.button.min.x, layout.button.max.y - layout.button.min.y);
        clicked = outlined([&] { return ImGui::Button("Show in folder", size); });
        ImGui::PopStyleVar();
    }
    if (clicked) gui.show_in_folder(*toast.reveal);
}

}  // namespace

// [SECTION] views

namespace {

ImVec2 centre_of(ScreenRect r) { return ImVec2((r.min.x + r.max.x) * 0.5f, (r.min.y + r.max.y) * 0.5f); }

// Reads app.error without a test, so it may run only while an error is set, as choose_central_view
// ensures.
void error_view(const App& app, ImDrawList* painter, ImVec2 c) {
    draw_text(painter, TextStyle{22.0f}, ImVec2(c.x, c.y - 16.0f), Anchor::CentreCentre, Theme::text,
              "Couldn't read that file");
    draw_text(painter, mono(13.0f), ImVec2(c.x, c.y + 14.0f), Anchor::CentreCentre, Theme::error, *app.error);
}

void busy_view(const App& app, ImDrawList* painter, ImVec2 c) {
    // One of the two slots must be filled. The analysis comes first, here and in the heading, so
    // the bar and the words describe the same job.
    const Job& job = app.analysing ? *app.analysing : *app.painting;
    // One snapshot serves both the bar and the label.
    const ProgressSnapshot progress = job.progress->snapshot();
    draw_text(painter, TextStyle{20.0f}, ImVec2(c.x, c.y - 30.0f), Anchor::CentreCentre, Theme::text,
              app.analysing ? "Reading the bytes" : "Painting");
    painter->AddRectFilled(ImVec2(c.x - 130.0f, c.y - 2.0f), ImVec2(c.x + 130.0f, c.y + 2.0f), Theme::card_hover, 2.0f);
    const float f = busy_bar_fraction(progress.fraction);
    // The filled part grows from the left end of the 260 wide track: a fraction of 0.5 ends at the
    // panel's centre, and the minimum of 0.02 still shows about 5.
    painter->AddRectFilled(ImVec2(c.x - 130.0f, c.y - 2.0f), ImVec2(c.x - 130.0f + 260.0f * f, c.y + 2.0f),
                           Theme::accent, 2.0f);
    draw_text(painter, mono(12.0f), ImVec2(c.x, c.y + 22.0f), Anchor::CentreCentre, Theme::muted, progress.label);
}

void welcome_view(App& app, const platform::GuiHandle& gui, ImDrawList* painter, ImVec2 c) {
    // A square of 150, matching the square logo texture, that ends 45 above the centre to leave
    // room for the headline.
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

    // Half of the button's width of 220 to the left of the centre, below the last text line at 80.
    ImGui::SetCursorScreenPos(ImVec2(c.x - 110.0f, c.y + 109.0f));
    bool clicked = false;
    {
        const ScopedFont font(TextStyle{15.0f});
        ImGui::PushStyleColor(ImGuiCol_Text, Theme::on_accent);
        // The same colour for all three states keeps the button from changing when it is hovered
        // or pressed.
        ImGui::PushStyleColor(ImGuiCol_Button, Theme::accent);
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, Theme::accent);
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, Theme::accent);
        ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 21.0f);
        clicked = outlined([] { return ImGui::Button("Choose an application\u2026", ImVec2(220.0f, 42.0f)); });
        ImGui::PopStyleVar();
        // The count must match the four colours pushed above, or the style would leak into later
        // widgets.
        ImGui::PopStyleColor(4);
    }
    draw_text(painter, TextStyle{12.5f}, ImVec2(c.x, c.y + 176.0f), Anchor::CentreCentre, Theme::muted,
              "or drag one onto this window");
    if (clicked) choose_file_dialog(app, gui);
}

void preview_view(const App& app, const platform::Gui& gui, ImDrawList* painter, ScreenRect panel) {
    // Needs a preview texture, which choose_central_view has checked.
    const platform::Texture& texture = *app.preview_texture;
    const ScreenRect image = fit_preview(panel, static_cast<float>(texture.width()),
                                         static_cast<float>(texture.height()), gui.pixels_per_point());
    // The shadow goes down before the picture, which then covers its middle and leaves only the
    // rim visible.
    for (int i = 0; i < SHADOW_LAYERS; ++i) {
        const ShadowLayer layer = shadow_layer(image, i);
        painter->AddRectFilled(layer.rect.min, layer.rect.max, layer.colour, layer.rounding);
    }
    painter->AddImage(reinterpret_cast<ImTextureID>(texture.id()), image.min, image.max);

    std::optional<float> painting_fraction;
    // The progress shown is that of the newer paint, while the picture above it is still the
    // previous one.
    if (app.painting) painting_fraction = app.painting->progress->snapshot().fraction;
    if (const std::optional<std::string> badge = repaint_badge_text(painting_fraction, app.dirty)) {
        paint_badge(painter, ImVec2((image.min.x + image.max.x) * 0.5f, image.max.y + 16.0f), *badge);
    }
}

}  // namespace

// The order is the rule. An error hides all else, and a preview comes before busy so that a
// repaint keeps the old picture on screen with a badge. The busy view therefore appears only when
// there is no picture yet.
CentralViewKind choose_central_view(bool has_error, bool has_preview, bool analysing_or_painting) {
    if (has_error) return CentralViewKind::Error;
    if (has_preview) return CentralViewKind::Preview;
    if (analysing_or_painting) return CentralViewKind::Busy;
    return CentralViewKind::Welcome;
}

// Keeps a sliver of the bar visible at the start and stops it at full width. With the arguments in
// this order a NaN fraction also ends up as 0.02.
float busy_bar_fraction(float fraction) { return std::min(1.0f, std::max(0.02f, fraction)); }

void central_view(App& app, const platform::GuiHandle& gui, ScreenRect panel) {
    ImDrawList* painter = ImGui::GetWindowDrawList();
    // Clips to the panel within any clip already in force, so a long error text cannot run over
    // its neighbours. The pop at the end must stay paired with it.
    painter->PushClipRect(panel.min, panel.max, true);
    const ImVec2 c = centre_of(panel);
    switch (
        choose_central_view(app.error.has_value(), app.preview_texture.has_value(), app.analysing || app.painting)) {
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
