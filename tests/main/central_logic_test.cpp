#include <gtest/gtest.h>

#include "main/preview_layout.h"

namespace quorbel::main {
namespace {

const ScreenRect PANEL{ImVec2(352, 0), ImVec2(1360, 880)};

TEST(FitPreview, FillsTheInnerAreaKeepingTheAspect) {
    // 1200 x 1500 into 928 x 812: the height decides.
    const ScreenRect r = fit_preview(PANEL, 1200, 1500, 1.0f);
    const float s = 812.0f / 1500.0f;
    EXPECT_FLOAT_EQ(r.max.y - r.min.y, 812.0f);
    EXPECT_FLOAT_EQ(r.max.x - r.min.x, 1200.0f * s);
    EXPECT_FLOAT_EQ((r.min.x + r.max.x) / 2, 856.0f);  // centred on the area
    EXPECT_FLOAT_EQ((r.min.y + r.max.y) / 2, 440.0f);
}

TEST(FitPreview, SmallPictureIsNotBlownUpPastOnePointSixScreenPixels) {
    const ScreenRect big_panel{ImVec2(0, 0), ImVec2(4000, 4000)};
    const ScreenRect one = fit_preview(big_panel, 1000, 500, 1.0f);
    EXPECT_FLOAT_EQ(one.max.x - one.min.x, 1600.0f);
    const ScreenRect two = fit_preview(big_panel, 1000, 500, 2.0f);
    EXPECT_FLOAT_EQ(two.max.x - two.min.x, 800.0f);
    // A nonsense factor below 0.5 counts as 0.5.
    const ScreenRect tiny = fit_preview(big_panel, 1000, 500, 0.1f);
    EXPECT_FLOAT_EQ(tiny.max.x - tiny.min.x, 3200.0f);
}

TEST(ShadowLayers, DarkestFirstGrowingAndSinking) {
    const ScreenRect image{ImVec2(100, 100), ImVec2(200, 300)};
    const ShadowLayer first = shadow_layer(image, 0);
    EXPECT_FLOAT_EQ(first.rect.min.y, 106.0f);
    EXPECT_FLOAT_EQ(first.rect.min.x, 100.0f);
    EXPECT_FLOAT_EQ(first.rounding, 3.0f);
    EXPECT_EQ(first.colour, IM_COL32(0, 0, 0, 28));
    const ShadowLayer last = shadow_layer(image, 13);
    EXPECT_FLOAT_EQ(last.rect.min.x, 100.0f - 1.6f * 13);
    EXPECT_FLOAT_EQ(last.rect.max.y, 300.0f + 6.0f + 0.6f * 13 + 1.6f * 13);
    EXPECT_FLOAT_EQ(last.rounding, 16.0f);
    EXPECT_EQ(last.colour, IM_COL32(0, 0, 0, 2));
}

}  // namespace
}  // namespace quorbel::main
