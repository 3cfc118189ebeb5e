/*
 * Checks that stroke_in_bands paints the same pixels as calling stroke_polyline for one stroke
 * after another, with the default pool and with one thread. mixed_strokes supplies the same 300
 * strokes on each call, and they overlap, so a band that blended them in another order would show
 * up. The second test covers cancelling, which takes effect only at strokes marked as cancel
 * points.
 */
#include <gtest/gtest.h>

#include <tbb/global_control.h>

#include <algorithm>

#include "art/orbit/banded_strokes.h"
#include "render/stroke.h"

namespace quorbel::art::orbit {
namespace {

// Strokes of every kind a band can cut: long curves across many bands,
// dots, sub-pixel and wide widths, ends off the canvas, all blend modes and
// grain, overlapping so that the order of the blends shows.
std::vector<StrokeJob> mixed_strokes() {
    std::vector<StrokeJob> strokes;
    std::uint64_t x = 12345;
    const auto next = [&x] {
        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top 53 bits scaled by 2^-53 give a double from 0 up to but not including 1; the
        // fixed start value makes the sequence the same in every run.
        return static_cast<double>(x >> 11) * 0x1.0p-53;
    };
    const render::BlendMode modes[] = {render::BlendMode::Normal, render::BlendMode::Multiply,
                                       render::BlendMode::Screen, render::BlendMode::Add};
    for (int i = 0; i < 300; ++i) {
        StrokeJob s;
        const int n = i % 17 == 0 ? 1 : 2 + i % 40;
        double px = next() * 1.4 - 0.2;
        double py = next() * 1.4 - 0.2;
        for (int k = 0; k < n; ++k) {
            s.points.push_back({px, py});
            px += (next() - 0.5) * 0.08;
            // Subtracting 0.3 instead of 0.5 makes y drift by 0.016 a step on average, so a line
            // of 41 points moves about 0.64 along y.
            py += (next() - 0.3) * 0.08;
        }
        s.half_width = i % 5 == 0 ? 0.02 * next() : 0.003 * next();
        s.paint = {{static_cast<float>(next()), static_cast<float>(next()), static_cast<float>(next())},
                   static_cast<float>(0.2 + 0.8 * next()), i % 9 == 0 ? 0.5f : 0.0f, modes[i % 4]};
        strokes.push_back(std::move(s));
    }
    return strokes;
}

TEST(OrbitBandedStrokes, SameBitsAsOneStrokeAfterAnotherOnAnyPool) {
    const std::vector<StrokeJob> strokes = mixed_strokes();
    const std::atomic<bool> never{false};
    for (const auto& [w, h] : {std::pair{400, 500}, std::pair{333, 97}}) {
        render::Canvas one(w, h, {0.4f, 0.5f, 0.6f});
        one.seed = 77;
        for (const StrokeJob& s : strokes) {
            render::stroke_polyline(one, s.points, render::constant_half_width(s.half_width * one.scale), s.paint);
        }
        render::Canvas banded(w, h, {0.4f, 0.5f, 0.6f});
        banded.seed = 77;
        EXPECT_TRUE(stroke_in_bands(banded, strokes, never));
        EXPECT_TRUE(banded.pixels == one.pixels);
        // The scratch is left clean for the next primitive.
        EXPECT_TRUE(std::all_of(banded.coverage.begin(), banded.coverage.end(), [](float c) { return c == 0.0f; }));

        // Lives until the end of the loop body, so the next size starts without the limit again.
        tbb::global_control one_thread(tbb::global_control::max_allowed_parallelism, 1);
        render::Canvas alone(w, h, {0.4f, 0.5f, 0.6f});
        alone.seed = 77;
        EXPECT_TRUE(stroke_in_bands(alone, strokes, never));
        EXPECT_TRUE(alone.pixels == one.pixels);
    }
}

TEST(OrbitBandedStrokes, EveryBandStopsAtACancelPoint) {
    std::vector<StrokeJob> strokes = mixed_strokes();
    strokes[0].cancel_point = true;
    const std::atomic<bool> cancel{true};
    render::Canvas canvas(200, 300, {0.4f, 0.5f, 0.6f});
    const std::vector<render::Rgb> before = canvas.pixels;
    EXPECT_FALSE(stroke_in_bands(canvas, strokes, cancel));
    EXPECT_TRUE(canvas.pixels == before);
    // The flag is still set, but no stroke asks for it any more, so the bands run to the end.
    strokes[0].cancel_point = false;
    EXPECT_TRUE(stroke_in_bands(canvas, strokes, cancel));
}

}  // namespace
}  // namespace quorbel::art::orbit
