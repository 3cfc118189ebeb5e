/*
 * Computes where the preview and its shadow go, without drawing anything.
 */
#include "main/preview_layout.h"

#include <algorithm>

namespace quorbel::main {

ScreenRect fit_preview(ScreenRect panel, float width, float height, float pixels_per_point) {
    const ScreenRect area{ImVec2(panel.min.x + PREVIEW_MARGIN_X, panel.min.y + PREVIEW_MARGIN_Y),
                          ImVec2(panel.max.x - PREVIEW_MARGIN_X, panel.max.y - PREVIEW_MARGIN_Y)};
    const float area_w = area.max.x - area.min.x;
    const float area_h = area.max.y - area.min.y;
    // The tightest limit wins. A 2000 x 1000 picture in a 1000 x 800 panel at 2 pixels per point
    // has limits 0.46, 0.732 and 0.8, so it shows at 920 x 460. The floor of 0.5 keeps the divisor
    // above zero.
    const float s = std::min({area_w / width, area_h / height,
                              PREVIEW_MAX_SCREEN_PIXELS / std::max(pixels_per_point, 0.5f)});
    const ImVec2 centre((area.min.x + area.max.x) * 0.5f, (area.min.y + area.max.y) * 0.5f);
    const ImVec2 half(width * s * 0.5f, height * s * 0.5f);
    return {ImVec2(centre.x - half.x, centre.y - half.y), ImVec2(centre.x + half.x, centre.y + half.y)};
}

ShadowLayer shadow_layer(ScreenRect image, int i) {
    const float fi = static_cast<float>(i);
    // Layer 0 is moved down 6 with alpha 28; layer 13 is moved down 13.8, grown by 20.8 on each
    // side and has alpha 2.
    const float down = 6.0f + 0.6f * fi;
    const float grow = 1.6f * fi;
    ShadowLayer layer;
    layer.rect = {ImVec2(image.min.x - grow, image.min.y + down - grow),
                  ImVec2(image.max.x + grow, image.max.y + down + grow)};
    layer.rounding = fi + 3.0f;
    layer.colour = IM_COL32(0, 0, 0, 2 * (SHADOW_LAYERS - i));
    return layer;
}

}  // namespace quorbel::main
