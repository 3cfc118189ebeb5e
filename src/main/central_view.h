#pragma once
// The central panel: the analysis error, the preview, the busy view or the
// welcome view, with the toast card over any of them.
#include <imgui.h>

#include <optional>
#include <string>
#include <string_view>

#include "main/app.h"

namespace quorbel::main {

struct ScreenRect {
    ImVec2 min;
    ImVec2 max;
};

enum class CentralViewKind { Error, Preview, Busy, Welcome };

// The first that applies: an analysis error, a preview, a running
// analysis or paint, else the welcome.
CentralViewKind choose_central_view(bool has_error, bool has_preview, bool analysing_or_painting);

// The busy bar's share of its track: never below 2 %, never above all.
float busy_bar_fraction(float fraction);

// Where the preview sits in the panel: fitted into the panel's inner area
// (40 in from the sides, 34 from top and bottom), centred, never shown larger
// than 1.6 screen pixels per picture pixel, for a picture of width x height
// pixels on a display with pixels_per_point.
ScreenRect fit_preview(ScreenRect panel, float width, float height, float pixels_per_point);

// The number of soft shadow layers under the picture.
constexpr int SHADOW_LAYERS = 14;

struct ShadowLayer {
    ScreenRect rect;
    float rounding = 0;
    ImU32 colour = 0;
};

// Layer i (0 darkest, drawn first) of the shadow under image rectangle r.
ShadowLayer shadow_layer(ScreenRect image, int i);

// The capsule under the preview that says a newer picture is on its way:
// "repainting  {:>3.0}%" while a paint runs (its fraction x 100), plain
// "repainting" while a change waits out its debounce, else nothing.
std::optional<std::string> repaint_badge_text(std::optional<float> painting_fraction, bool dirty);

// The toast card at the bottom of the panel, with "Show in folder" for a
// saved export.
struct ToastLayout {
    ScreenRect card;
    ScreenRect button;  // meaningful only when the toast reveals a file
    ImVec2 text_at;     // the text's left edge, centred vertically on it
};

// The card is 40 wider than its text (and 120 more with the button),
// centred on the panel, 15 above its bottom edge.
ToastLayout toast_layout(ScreenRect panel, float text_width, bool reveals);

// The toast's text as the card shows it: whole when the card fits in the
// panel less 40 on either side (the preview area's margins), else shortened
// in the middle until it does, so a long file name keeps "Saved " and its
// end with the extension, and the button stays on the card.
std::string toast_text(ScreenRect panel, std::string_view text, bool reveals);

// Once per frame inside the central panel, whose rectangle is panel.
void central_view(App& app, const platform::GuiHandle& gui, ScreenRect panel);

}  // namespace quorbel::main
