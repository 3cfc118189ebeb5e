/*
 * Checks pure helpers, with no window needed: stepping and labelling a variation number, and
 * cutting a length into dashes.
 */
#include <gtest/gtest.h>

#include "main/controls_panel.h"
#include "main/widgets.h"

namespace quorbel::main {
namespace {

TEST(VariationSteps, SaturateAtBothEnds) {
    EXPECT_EQ(variation_down(0), 0u);
    EXPECT_EQ(variation_down(1), 0u);
    EXPECT_EQ(variation_up(7), 8u);
    // The largest 32-bit value stays put, where a plain unsigned increment would wrap to 0, the
    // number labelled canonical.
    EXPECT_EQ(variation_up(4294967295u), 4294967295u);
    EXPECT_EQ(variation_label(0), "No. 0 \u00b7 canonical");
    EXPECT_EQ(variation_label(12), "No. 12");
    EXPECT_EQ(variation_label(4294967295u), "No. 4294967295");
}

TEST(DashSpans, DashesOfSevenEveryTwelveLastOneCut) {
    using Spans = std::vector<std::pair<float, float>>;
    EXPECT_EQ(dash_spans(30.0f), (Spans{{0, 7}, {12, 19}, {24, 30}}));
    // The next dash would start at 12, exactly the end, so no empty span {12, 12} is given.
    EXPECT_EQ(dash_spans(12.0f), (Spans{{0, 7}}));
    EXPECT_EQ(dash_spans(12.5f), (Spans{{0, 7}, {12, 12.5f}}));
    EXPECT_EQ(dash_spans(3.0f), (Spans{{0, 3}}));
    EXPECT_TRUE(dash_spans(0.0f).empty());
    EXPECT_TRUE(dash_spans(-4.0f).empty());
}

}  // namespace
}  // namespace quorbel::main
