/*
 * Holds paint_halo to the result of drawing its discs one after another. Both start from the same
 * patterned background, and the pixels are compared exactly, once for the plain paint under
 * different thread counts and once for paints with grain or another blend mode.
 */
#include <gtest/gtest.h>

#include <tbb/task_arena.h>

#include <vector>

#include "art/strata/halo.h"
#include "render/disc.h"

namespace quorbel::art::strata {
namespace {

// Radii grow from r to 1.8625 r (i = 23), so the discs are nested and a pixel near the centre is
// blended up to 24 times.
std::vector<double> halo_radii(double r) {
    std::vector<double> radii;
    for (int i = 0; i < 24; ++i) radii.push_back((1.0 + 0.9 * i / 24.0) * r);
    return radii;
}

// A background whose pixels repeat in runs and change between them, as a
// smooth gradient does, with an odd one out now and then.
render::Canvas background(std::uint64_t w, std::uint64_t h) {
    render::Canvas canvas(w, h, {0.1f, 0.2f, 0.3f});
    for (std::size_t i = 0; i < canvas.pixels.size(); ++i) {
        // Runs of five pixels take v = 0, 0.1 and 0.2 in turn, a cycle of 15. As 23 shares no
        // factor with 15, the odd pixels drift through the cycle and break runs at different
        // places.
        const float v = static_cast<float>((i / 5) % 3) * 0.1f;
        canvas.pixels[i] = i % 23 == 0 ? render::Rgb{0.9f, 0.0f, v} : render::Rgb{0.1f + v, 0.2f, 0.3f};
    }
    return canvas;
}

// The reference: each disc is blended over the previous ones, in the order of radii. Rounding
// accumulates in that order, so an exact match depends on it.
render::Canvas disc_by_disc(std::uint64_t w, std::uint64_t h, double cx, double cy,
                            const std::vector<double>& radii, const render::Paint& paint) {
    render::Canvas canvas = background(w, h);
    for (double r : radii) render::fill_disc(canvas, cx, cy, r, paint);
    return canvas;
}

TEST(StrataHalo, SameBitsAsOneDiscAtATime) {
    struct Case {
        std::uint64_t w, h;
        double cx, cy, r;
    };
    const Case cases[] = {
        {240, 300, 0.5, 0.6, 0.15},     // inside the canvas
        {300, 170, 0.1, 0.05, 0.3},     // cut by two edges
        {123, 97, 0.71, 0.33, 0.0137},  // a few pixels wide, off the pixel grid
        {64, 64, 2.5, 0.5, 0.2},        // wholly off the canvas
        {50, 50, 0.5, 0.5, 0.005},      // the smallest discs are splats
    };
    const render::Paint paint{{0.9f, 0.7f, 0.2f}, 0.016f, 0.0f, render::BlendMode::Normal};
    for (const Case& c : cases) {
        const std::vector<double> radii = halo_radii(c.r);
        const render::Canvas expected = disc_by_disc(c.w, c.h, c.cx, c.cy, radii, paint);
        render::Canvas pooled = background(c.w, c.h);
        paint_halo(pooled, c.cx, c.cy, radii, paint);
        render::Canvas single = background(c.w, c.h);
        // An arena of one thread rules out any effect of how the work is divided.
        tbb::task_arena(1).execute([&] { paint_halo(single, c.cx, c.cy, radii, paint); });
        EXPECT_EQ(pooled.pixels, expected.pixels) << c.w << "x" << c.h;
        EXPECT_EQ(single.pixels, expected.pixels) << c.w << "x" << c.h;
    }
}

TEST(StrataHalo, GrainOrOtherBlendsGoDiscByDisc) {
    const std::vector<double> radii = halo_radii(0.2);
    for (const render::Paint& paint : {render::Paint{{0.9f, 0.7f, 0.2f}, 0.3f, 0.2f, render::BlendMode::Normal},
                                       render::Paint{{0.9f, 0.7f, 0.2f}, 0.3f, 0.0f, render::BlendMode::Screen}}) {
        const render::Canvas expected = disc_by_disc(100, 100, 0.5, 0.5, radii, paint);
        render::Canvas canvas = background(100, 100);
        paint_halo(canvas, 0.5, 0.5, radii, paint);
        EXPECT_EQ(canvas.pixels, expected.pixels);
    }
}

}  // namespace
}  // namespace quorbel::art::strata
