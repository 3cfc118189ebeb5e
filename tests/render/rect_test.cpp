#include <gtest/gtest.h>

#include "render/rect.h"

namespace quorbel::render {
namespace {

TEST(FillRectExact, CoversItsExactArea) {
    // An additive paint of 1 on black: each pixel's red is its covered share.
    Canvas canvas(12, 10, Rgb{});
    const Paint add{Rgb{1.0f, 0.0f, 0.0f}, 1.0f, 0.0f, BlendMode::Add};
    fill_rect_exact(canvas, 0.85, 0.65, 0.15, 0.25, add);  // corners in either order
    double total = 0;
    for (const Rgb& p : canvas.pixels) total += p.r;
    EXPECT_NEAR(total, (0.85 - 0.15) * (0.65 - 0.25) * 100.0, 1e-4);
    EXPECT_EQ(canvas.pixels[4 * 12 + 4].r, 1.0f);         // wholly inside
    EXPECT_FLOAT_EQ(canvas.pixels[4 * 12 + 1].r, 0.5f);   // x 1.5 .. 2 of pixel 1
    EXPECT_FLOAT_EQ(canvas.pixels[2 * 12 + 1].r, 0.25f);  // a corner pixel
    EXPECT_EQ(canvas.pixels[0].r, 0.0f);
    fill_rect_exact(canvas, -1.0, -1.0, 3.0, 0.01, add);  // clipped to the canvas
}

}  // namespace
}  // namespace quorbel::render
