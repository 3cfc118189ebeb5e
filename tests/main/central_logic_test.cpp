/*
 * Checks the layout and the choices of the central panel as plain calculations, with no window or
 * drawing. Rectangles are compared by edges, sizes and centres, mostly on one panel of 1008 x 880
 * whose centre is at (856, 440). The remaining cases pin which view comes first and what the busy
 * bar and the repaint badge show.
 */
#include <gtest/gtest.h>

#include "main/central_view.h"

namespace quorbel::main {
namespace {

const ScreenRect PANEL{ImVec2(352, 0), ImVec2(1360, 880)};

TEST(FitPreview, FillsTheInnerAreaKeepingTheAspect) {
    // 1200 x 1500 into 928 x 812: the height decides.
    const ScreenRect r = fit_preview(PANEL, 1200, 1500, 1.0f);
    // The smaller ratio is the one that fits: 812 / 1500 is about 0.541, 928 / 1200 about 0.773.
    // The width becomes 649.6.
    const float s = 812.0f / 1500.0f;
    EXPECT_FLOAT_EQ(r.max.y - r.min.y, 812.0f);
    EXPECT_FLOAT_EQ(r.max.x - r.min.x, 1200.0f * s);
    EXPECT_FLOAT_EQ((r.min.x + r.max.x) / 2, 856.0f);  // centred on the area
    EXPECT_FLOAT_EQ((r.min.y + r.max.y) / 2, 440.0f);
}

TEST(FitPreview, SmallPictureIsNotBlownUpPastOnePointSixScreenPixels) {
    // Large enough that the cap decides and not the panel. The scale is at most 1.6 divided by the
    // factor: 1.6 at 1.0, 0.8 at 2.0, and 3.2 once 0.1 is raised to 0.5.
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
    // Layer 13 has grown by 20.8 on each side and sunk by 6 + 7.8, so its bottom edge is at 334.6.
    // Its alpha of 2 against 28 at layer 0 fits a loss of 2 per layer.
    const ShadowLayer last = shadow_layer(image, 13);
    EXPECT_FLOAT_EQ(last.rect.min.x, 100.0f - 1.6f * 13);
    EXPECT_FLOAT_EQ(last.rect.max.y, 300.0f + 6.0f + 0.6f * 13 + 1.6f * 13);
    EXPECT_FLOAT_EQ(last.rounding, 16.0f);
    EXPECT_EQ(last.colour, IM_COL32(0, 0, 0, 2));
}

TEST(CentralView, ErrorThenPreviewThenBusyThenWelcome) {
    using K = CentralViewKind;
    // The flags are error, preview and busy in that order, and the first one set wins.
    EXPECT_EQ(choose_central_view(true, true, true), K::Error);
    EXPECT_EQ(choose_central_view(false, true, true), K::Preview);
    EXPECT_EQ(choose_central_view(false, false, true), K::Busy);
    EXPECT_EQ(choose_central_view(false, false, false), K::Welcome);
}

TEST(CentralView, BusyBarNeverBelowTwoPercent) {
    EXPECT_FLOAT_EQ(busy_bar_fraction(0.0f), 0.02f);
    EXPECT_FLOAT_EQ(busy_bar_fraction(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(busy_bar_fraction(1.5f), 1.0f);
    EXPECT_FLOAT_EQ(busy_bar_fraction(-1.0f), 0.02f);
}

TEST(RepaintBadge, PercentWhilePaintingWordWhileWaiting) {
    EXPECT_EQ(repaint_badge_text(0.0f, false), "repainting    0%");
    // 5.7 percent is rounded to 6. The number is padded to three places, so the badge keeps its
    // length up to 100%, and progress takes precedence over the waiting flag.
    EXPECT_EQ(repaint_badge_text(0.057f, true), "repainting    6%");
    EXPECT_EQ(repaint_badge_text(0.5f, false), "repainting   50%");
    EXPECT_EQ(repaint_badge_text(1.0f, false), "repainting  100%");
    EXPECT_EQ(repaint_badge_text(std::nullopt, true), "repainting");
    EXPECT_EQ(repaint_badge_text(std::nullopt, false), std::nullopt);
}

TEST(ToastLayout, CardCentredAtTheBottomWiderWithTheButton) {
    const ToastLayout plain = toast_layout(PANEL, 100.0f, false);
    // The card is the text's 100 plus 20 on either side. A button adds 120 to that: 110 for itself
    // and 10 to the card's edge. Its height of 28 leaves 5 above and below in a card 38 high.
    EXPECT_FLOAT_EQ(plain.card.min.x, 856.0f - 70.0f);
    EXPECT_FLOAT_EQ(plain.card.max.x, 856.0f + 70.0f);
    EXPECT_FLOAT_EQ(plain.card.min.y, 880.0f - 53.0f);
    EXPECT_FLOAT_EQ(plain.card.max.y, 880.0f - 15.0f);
    EXPECT_FLOAT_EQ(plain.text_at.x, 856.0f - 70.0f + 20.0f);
    EXPECT_FLOAT_EQ(plain.text_at.y, 880.0f - 34.0f);
    const ToastLayout saved = toast_layout(PANEL, 100.0f, true);
    EXPECT_FLOAT_EQ(saved.card.max.x - saved.card.min.x, 260.0f);
    EXPECT_FLOAT_EQ(saved.button.min.x, saved.card.max.x - 120.0f);
    EXPECT_FLOAT_EQ(saved.button.max.x, saved.card.max.x - 10.0f);
    EXPECT_FLOAT_EQ(saved.button.min.y, saved.card.min.y + 5.0f);
    EXPECT_FLOAT_EQ(saved.button.max.y - saved.button.min.y, 28.0f);
}

}  // namespace
}  // namespace quorbel::main
