#pragma once
// Where the preview sits in the central panel: fitted into the panel's inner
// area, never shown larger than 1.6 screen pixels per picture pixel.
#include <imgui.h>

namespace quorbel::main {

struct ScreenRect {
    ImVec2 min;
    ImVec2 max;
};

constexpr float PREVIEW_MARGIN_X = 40.0f;
constexpr float PREVIEW_MARGIN_Y = 34.0f;
// At most this many physical pixels per picture pixel.
constexpr float PREVIEW_MAX_SCREEN_PIXELS = 1.6f;

// The image rectangle for a picture of width x height pixels in the panel
// rectangle, on a display with pixels_per_point.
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

}  // namespace quorbel::main
