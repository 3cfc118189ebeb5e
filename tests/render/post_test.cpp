/*
 * Checks the noise, bloom, paper grain, vignette and dither passes, mostly against values worked
 * out in the tests themselves. Where a test repeats the float arithmetic step for step it compares
 * exactly; elsewhere it allows a bound or a tolerance. Test images of varied values come from one
 * fixed hash chain, so a failure repeats with the same numbers. The passes change the canvas in
 * place, so a test that needs the old values copies them first. At the end the passes are chained,
 * from bloom to bytes, and whole images are compared between thread counts.
 */
#include <gtest/gtest.h>

#include <tbb/task_arena.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "common/hash.h"
#include "render/canvas.h"
#include "render/dither.h"
#include "render/noise.h"
#include "render/post.h"

namespace quorbel::render {
namespace {

// A canvas of varied values, a few beyond 0..1, from a fixed hash.
Canvas varied(std::uint64_t width, std::uint64_t height, float lo, float hi) {
    Canvas canvas(width, height, Rgb{});
    std::uint64_t h = 99;
    // Each call moves the chain on one step, and the braced list below fixes the order red, green,
    // blue, so equal arguments give equal canvases. The top 53 bits times 2^-53 give a double in
    // [0, 1), which is then mapped to lo..hi.
    const auto next = [&] {
        h = splitmix64(h);
        return lo + (hi - lo) * static_cast<float>(static_cast<double>(h >> 11) * 0x1.0p-53);
    };
    for (Rgb& p : canvas.pixels) p = Rgb{next(), next(), next()};
    return canvas;
}

TEST(GradientNoise, ZeroOnTheLatticeAndBounded) {
    for (std::uint64_t seed : {0ULL, 1ULL, 0xDEADBEEFULL, ~0ULL}) {
        for (double x = -3.0; x <= 3.0; x += 1.0) {
            for (double y = -2.0; y <= 2.0; y += 1.0) EXPECT_EQ(gradient_noise(x, y, seed), 0.0);
        }
    }
    // The samples must reach past 0.5, so a function stuck near zero fails, yet stay under 1.42,
    // just above the square root of two.
    double extreme = 0.0;
    for (int i = 0; i < 20000; ++i) {
        const double x = -40.0 + i * 0.00731;
        extreme = std::max(extreme, std::abs(gradient_noise(x, 0.37 * i - 11.1, 5)));
    }
    EXPECT_GT(extreme, 0.5);
    EXPECT_LT(extreme, 1.42);
}

// Bit patterns are compared because == would take 0.0 and -0.0 as equal. One row object serves 600
// values of x, from -41.1 to 40.963, so nothing it keeps between calls may alter a result.
TEST(GradientNoise, RowEvaluatorMatchesTheFreeFunctionBitForBit) {
    for (double y : {-7.25, 0.0, 3.999, 123456.5}) {
        NoiseRow row(y, 42);
        for (int i = -300; i < 300; ++i) {
            const double x = i * 0.137;
            ASSERT_EQ(std::bit_cast<std::uint64_t>(row(x)), std::bit_cast<std::uint64_t>(gradient_noise(x, y, 42)))
                << x << "," << y;
        }
    }
}

TEST(GradientNoise, WalkKeepingItsCellMatchesAFreshEvaluationBitForBit) {
    // A wandering path with short and long steps, crossing cells in x, in y
    // and in both, through negative coordinates and back to earlier cells.
    NoiseWalk walk(7);
    std::uint64_t h = 3;
    double x = -2.3, y = 1.1;
    for (int i = 0; i < 4000; ++i) {
        h = splitmix64(h);
        // Every 97th step, the first included, can move x by -1.35 to 1.65 and so leave a cell at
        // once; the others move it by at most 0.0275. The offsets 0.45 and 0.55 make the path
        // drift towards larger x and smaller y.
        const double step = (i % 97 == 0) ? 3.0 : 0.05;
        x += step * (static_cast<double>(h >> 11) * 0x1.0p-53 - 0.45);
        y += step * (static_cast<double>((h >> 3) & 0xFFFF) / 65536.0 - 0.55);
        // The temporary walk has no earlier cell to reuse, so a stale cell in the long-lived one
        // shows up as a differing bit.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(walk(x, y)), std::bit_cast<std::uint64_t>(NoiseWalk(7)(x, y)))
            << x << "," << y;
    }
}

TEST(Bloom, GridSizesFollowTheRadius) {
    EXPECT_EQ(detail::bloom_cell(0.0), 1u);
    EXPECT_EQ(detail::bloom_cell(11.9), 1u);
    EXPECT_EQ(detail::bloom_cell(14.4), 2u);
    EXPECT_EQ(detail::bloom_box_half_width(14.4, 2), 7u);
    EXPECT_EQ(detail::bloom_cell(96.0), 16u);
    EXPECT_EQ(detail::bloom_cell(5000.0), 16u);
    EXPECT_EQ(detail::bloom_box_half_width(3.0, 1), 3u);
    EXPECT_EQ(detail::bloom_box_half_width(0.5, 1), 1u);
}

TEST(Bloom, NothingAboveThresholdOnlyRecomputesThroughTheScreen) {
    Canvas canvas = varied(37, 23, 0.0f, 0.5f);
    const std::vector<Rgb> before = canvas.pixels;
    bloom(canvas, 0.3, 2.0f, 0.6f);
    for (std::size_t i = 0; i < before.size(); ++i) {
        const Rgb& p = before[i];
        // With no glow the screen still computes 1 - 1 * (1 - p), and rounding can shift the
        // result: 0.1f comes back as about 0.10000002. So the formula is the expected value, not
        // the old pixel.
        ASSERT_EQ(canvas.pixels[i],
                  (Rgb{1.0f - 1.0f * (1.0f - p.r), 1.0f - 1.0f * (1.0f - p.g), 1.0f - 1.0f * (1.0f - p.b)}));
    }
}

TEST(Bloom, GlowIsCappedAndSpreadsFromBrightAreas) {
    Canvas canvas(120, 90, Rgb{0.1f, 0.1f, 0.1f});
    for (std::uint64_t y = 40; y < 50; ++y) {
        for (std::uint64_t x = 55; x < 65; ++x) canvas.pixels[y * 120 + x] = Rgb{1.0f, 1.0f, 1.0f};
    }
    bloom(canvas, 0.16, 50.0f, 0.5f);  // 14.4 px: cell 2, k = 7
    for (const Rgb& p : canvas.pixels) {
        ASSERT_LE(p.r, 1.0f);
        // A screen blend with a glow in 0..1 can only brighten, so the background value is the
        // lower limit even at strength 50.
        ASSERT_GE(p.r, 0.1f);
    }
    EXPECT_EQ(canvas.pixels[45 * 120 + 60].r, 1.0f);
    EXPECT_GT(canvas.pixels[45 * 120 + 80].r, 0.2f);      // 20 px away: glowing
    EXPECT_FLOAT_EQ(canvas.pixels[5 * 120 + 5].r, 0.1f);  // far corner: untouched glow
}

TEST(Bloom, PixelsOutsideTheSourceGiveNoLight) {
    // A bright frame around a dark middle: with the middle as the source
    // nothing glows, and the frame itself is only recomputed by the screen.
    Canvas canvas(60, 50, Rgb{0.9f, 0.9f, 0.9f});
    for (std::uint64_t y = 10; y < 40; ++y) {
        for (std::uint64_t x = 10; x < 50; ++x) canvas.pixels[y * 60 + x] = Rgb{0.1f, 0.05f, 0.02f};
    }
    Canvas whole = canvas;
    const std::vector<Rgb> before = canvas.pixels;
    // The source is given as left, top, right, bottom in pixels with the right and bottom ends
    // excluded, matching the loops that paint the middle. The middle's luma lies below the
    // threshold of 0.45 and the frame's above it.
    bloom(canvas, 0.2, 0.55f, 0.45f, BloomSource{10, 10, 50, 40});
    for (std::size_t i = 0; i < before.size(); ++i) {
        const Rgb& p = before[i];
        ASSERT_EQ(canvas.pixels[i],
                  (Rgb{1.0f - 1.0f * (1.0f - p.r), 1.0f - 1.0f * (1.0f - p.g), 1.0f - 1.0f * (1.0f - p.b)}));
    }
    bloom(whole, 0.2, 0.55f, 0.45f);
    EXPECT_GT(whole.pixels[12 * 60 + 12].r, 0.2f);  // the frame lights the middle's edge
}

TEST(Bloom, ChannelsInRangeStayInRangeBesideAPixelThatIsNotANumber) {
    Canvas canvas = varied(48, 36, 0.0f, 1.0f);
    // Box sums that took in this value would carry it to the pixels around it. The range checks
    // below catch that, since a comparison with not-a-number is false.
    canvas.pixels[17 * 48 + 20] = Rgb{std::nanf(""), 0.5f, 0.5f};
    bloom(canvas, 0.2, 3.0f, 0.3f);
    for (std::size_t i = 0; i < canvas.pixels.size(); ++i) {
        if (i == 17 * 48 + 20) continue;
        for (const float c : {canvas.pixels[i].r, canvas.pixels[i].g, canvas.pixels[i].b}) {
            ASSERT_GE(c, 0.0f) << i;
            ASSERT_LE(c, 1.0f) << i;
        }
    }
}

TEST(Bloom, AWindowWiderThanTheGridTakesTheMeanOfItsCorners) {
    // A radius of 10^12 units: 16-pixel cells, a 4 x 3 grid, and a box window
    // 2^41 + 1 cells wide, which must not be summed cell by cell. Edges are
    // repeated, so a window that wide weighs a line's first and last cells
    // alike and the rest not at all: every glow cell comes out the mean of
    // the grid's four corners, each the glow of one coloured corner block.
    const Rgb corners[4] = {{1.0f, 0.5f, 0.0f}, {0.0f, 1.0f, 0.5f}, {0.5f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f}};
    Canvas canvas(64, 48, Rgb{});
    for (std::uint64_t y = 0; y < 48; ++y) {
        for (std::uint64_t x = 0; x < 64; ++x) {
            const bool left = x < 16;
            const bool top = y < 16;
            if ((left || x >= 48) && (top || y >= 32)) {
                // Each block of 16 x 16 pixels fills exactly one grid cell, so a corner cell holds
                // one pure colour. The index runs top left, top right, bottom left, bottom right.
                canvas.pixels[y * 64 + x] = corners[(top ? 0 : 2) + (left ? 0 : 1)];
            }
        }
    }
    const std::vector<Rgb> before = canvas.pixels;
    bloom(canvas, 1e12, 1.0f, 0.0f);
    double glow[3] = {0, 0, 0};
    for (const Rgb& c : corners) {
        // With threshold 0 and strength 1 a colour glows by its own luma. For red the four corners
        // give 0.5702 * 1, 0, 0.1785 * 0.5 and 1 * 1, a mean of about 0.415, which is what a black
        // pixel ends up with.
        const double luma = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
        glow[0] += luma * c.r / 4;
        glow[1] += luma * c.g / 4;
        glow[2] += luma * c.b / 4;
    }
    for (std::size_t i = 0; i < before.size(); ++i) {
        const float was[3] = {before[i].r, before[i].g, before[i].b};
        const float now[3] = {canvas.pixels[i].r, canvas.pixels[i].g, canvas.pixels[i].b};
        for (int ch = 0; ch < 3; ++ch) {
            ASSERT_NEAR(now[ch], 1.0 - (1.0 - glow[ch]) * (1.0 - was[ch]), 1e-4) << i << " " << ch;
        }
    }

    // A one-cell grid and the largest radius there is.
    Canvas tiny(3, 2, Rgb{0.5f, 0.25f, 1.0f});
    // In pixels this radius overflows to infinity, so the window size must be limited before it
    // becomes an integer. Blue is already 1 and stays there under any glow, so only red and green
    // are checked.
    bloom(tiny, std::numeric_limits<double>::max(), 1.0f, 0.0f);
    const float luma = 0.2126f * 0.5f + 0.7152f * 0.25f + 0.0722f * 1.0f;
    EXPECT_NEAR(tiny.pixels[5].r, 1.0 - (1.0 - luma * 0.5) * 0.5, 1e-5);
    EXPECT_NEAR(tiny.pixels[5].g, 1.0 - (1.0 - luma * 0.25) * 0.75, 1e-5);
}

// The values outside 0..1 also show that the pass does not clamp.
TEST(PaperGrain, ZeroStrengthMultipliesByExactlyOne) {
    Canvas canvas = varied(29, 17, -0.5f, 1.5f);
    const std::vector<Rgb> before = canvas.pixels;
    paper_grain(canvas, 0.0f, 7);
    EXPECT_EQ(canvas.pixels, before);
}

TEST(PaperGrain, LayersTheNoiseAtEachPixelCorner) {
    // The layers evaluated point by point with the free function.
    const std::uint64_t seed = 0xFFFFFFFFFFFF0000ULL;  // the seed additions wrap
    Canvas canvas(23, 17, Rgb{1.0f, 0.5f, 2.0f});
    paper_grain(canvas, 0.3f, seed);
    const double m = 2.03 * 2.03;
    for (std::uint64_t y = 0; y < 17; ++y) {
        for (std::uint64_t x = 0; x < 23; ++x) {
            const double u = static_cast<double>(x) / 17.0;
            const double v = static_cast<double>(y) / 17.0;
            // Three octaves, weighted 0.5, 0.25 and 0.125, are divided by the sum of their
            // weights. Here seed + 40503 still fits in 64 bits, while seed + 81006 wraps round to
            // 15470.
            const double fbm = (0.5 * gradient_noise(7 * u, 7 * v, seed) +
                                0.25 * gradient_noise(7 * u * 2.03, 7 * v * 2.03, seed + 40503) +
                                0.125 * gradient_noise(7 * u * m, 7 * v * m, seed + 81006)) /
                               0.875;
            const double streak = gradient_noise(220 * u, 26 * v, seed ^ 0xF1B2);
            const double fine = gradient_noise(900 * u, 900 * v, seed ^ 0x7007);
            // The order of the additions and the single cast to float are part of the expected
            // value, because the result is compared exactly.
            const float factor = static_cast<float>(0.12 * fine + (0.22 * streak + 0.55 * fbm)) * 0.3f + 1.0f;
            // The canvas colours are powers of two, so multiplying by them adds no rounding and
            // all three channels expose the same factor.
            ASSERT_EQ(canvas.pixels[y * 23 + x], (Rgb{factor, 0.5f * factor, 2.0f * factor})) << x << "," << y;
        }
    }
}

TEST(PaperGrain, ModulatesAroundOneAndFollowsTheSeed) {
    Canvas a(64, 48, Rgb{0.5f, 0.5f, 0.5f});
    Canvas b(64, 48, Rgb{0.5f, 0.5f, 0.5f});
    paper_grain(a, 0.2f, 7);
    paper_grain(b, 0.2f, 8);
    double sum = 0.0;
    std::size_t differ = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        const float f = a.pixels[i].r / 0.5f;
        EXPECT_NEAR(f, 1.0f, 0.2f * 1.42f);
        EXPECT_EQ(a.pixels[i].r, a.pixels[i].b);
        sum += f;
        if (a.pixels[i] != b.pixels[i]) ++differ;
    }
    EXPECT_NEAR(sum / static_cast<double>(a.pixels.size()), 1.0, 0.05);
    // At least 2765 of the 3072 pixels must change with the seed; a few may agree by chance.
    EXPECT_GT(differ, a.pixels.size() * 9 / 10);
}

TEST(Vignette, DarkensOnlyInsideTheRectangleTowardsItsCorners) {
    // Rectangle 10..90 x 10..70 px on a 100 x 80 canvas (scale 80).
    Canvas canvas(100, 80, Rgb{1.0f, 1.0f, 1.0f});
    const double s = 80.0;
    // Pixel centres lie at x + 0.5, so these edges pass through the centres of columns 9 and 89
    // and rows 9 and 69, which still count as inside. The half diagonal is that of an 80 x 60
    // rectangle, 50 pixels.
    vignette(canvas, 9.5 / s, 9.5 / s, 89.5 / s, 69.5 / s, 0.5f);
    const double half_diagonal = 50.0;
    for (std::uint64_t y = 0; y < 80; ++y) {
        for (std::uint64_t x = 0; x < 100; ++x) {
            const float v = canvas.pixels[y * 100 + x].r;
            const bool inside = x >= 9 && x <= 89 && y >= 9 && y <= 69;
            const double d = std::hypot(static_cast<double>(x) - 49.0, static_cast<double>(y) - 39.0);
            // The darkening starts at 0.45 of the half diagonal, 22.5 pixels. No pixel lies
            // exactly on that circle, as d squared is whole and 22.5 squared is 506.25.
            if (!inside || d <= 0.45 * half_diagonal) {
                ASSERT_EQ(v, 1.0f) << x << "," << y;
            } else {
                ASSERT_LT(v, 1.0f) << x << "," << y;
            }
        }
    }
    // A pixel centred on the corner: smoothstep(0.55 / 0.65) of the strength.
    EXPECT_NEAR(canvas.pixels[9 * 100 + 9].r, 1.0f - 0.936f * 0.5f, 0.001f);
}

TEST(Dither, AmplitudeZeroKeepsOnlyTheTriangularStep) {
    const float k = 100.0f / 255.0f;
    Canvas canvas(256, 256, Rgb{k, k, k});
    const Rgb8Bytes bytes = to_rgb8(canvas, 0.0f, 1234);
    ASSERT_EQ(bytes.size(), 256u * 256u * 3u);
    std::size_t counts[3] = {0, 0, 0};
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        ASSERT_GE(bytes[i], 99);
        ASSERT_LE(bytes[i], 101);
        ASSERT_EQ(bytes[i], bytes[i + 1]);
        ASSERT_EQ(bytes[i], bytes[i + 2]);
        ++counts[bytes[i] - 99];
    }
    const double n = 256.0 * 256.0;
    // The triangular noise lies within one byte step either way, and the byte is rounded to
    // nearest. It drops to 99 when the noise is below -0.5 steps, which has probability 0.5 * 0.5
    // / 2 = 0.125, and rises to 101 as often.
    EXPECT_NEAR(static_cast<double>(counts[0]) / n, 0.125, 0.01);
    EXPECT_NEAR(static_cast<double>(counts[1]) / n, 0.75, 0.01);
    EXPECT_NEAR(static_cast<double>(counts[2]) / n, 0.125, 0.01);
}

TEST(Dither, EachByteFollowsItsPositionsNoise) {
    // The conversion written out plainly, one channel at a time.
    Canvas canvas = varied(41, 13, -0.2f, 1.2f);
    canvas.pixels[5].g = std::nanf("");
    const float amp = 0.05f;
    const std::uint64_t seed = 0x6A41;
    const Rgb8Bytes bytes = to_rgb8(canvas, amp, seed);
    const auto unit = [](std::uint64_t z) { return static_cast<float>(static_cast<double>(z >> 11) * 0x1.0p-53); };
    for (std::uint64_t y = 0; y < 13; ++y) {
        for (std::uint64_t x = 0; x < 41; ++x) {
            // One hash of position and seed drives the whole pixel: all three channels share the
            // same noise, and the triangular part comes from two further hashes of u.
            const std::uint64_t u = splitmix64((x * 0x9E3779B97F4A7C15ULL) ^ (y * 0xC2B2AE3D27D4EB4FULL) ^ seed);
            const float noise = (unit(u) - 0.5f) * amp;
            const float tri = ((unit(splitmix64(u ^ 0xD17E)) + unit(splitmix64(u))) - 1.0f) / 255.0f;
            const Rgb& p = canvas.pixels[y * 41 + x];
            const float channels[3] = {p.r, p.g, p.b};
            for (int c = 0; c < 3; ++c) {
                float q = (channels[c] + noise) + tri;
                // Not-a-number needs its own test, since clamp would pass it through and
                // converting it to an integer is undefined.
                q = std::isnan(q) ? 0.0f : std::clamp(q, 0.0f, 1.0f);
                q = std::min(q * 255.0f + 0.5f, 255.0f);
                ASSERT_EQ(bytes[(y * 41 + x) * 3 + static_cast<std::uint64_t>(c)], static_cast<std::uint8_t>(q))
                    << x << "," << y << " channel " << c;
            }
        }
    }
}

TEST(Dither, ClampsOutOfRangeAndNotANumber) {
    const float amp = 0.018f;
    // The largest push the noise can give is amp / 2 plus one byte step, so values this far
    // outside the range stay outside it whatever the noise.
    const float margin = amp / 2.0f + 1.0f / 255.0f + 1e-6f;
    Canvas canvas(64, 32, Rgb{1.0f + margin, -margin, std::nanf("")});
    const Rgb8Bytes bytes = to_rgb8(canvas, amp, 77);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        ASSERT_EQ(bytes[i], 255);
        ASSERT_EQ(bytes[i + 1], 0);
        ASSERT_EQ(bytes[i + 2], 0);
    }
}

TEST(Dither, NoiseDependsOnPositionNotCanvasHeight) {
    Canvas short_canvas = varied(40, 10, 0.0f, 1.0f);
    Canvas tall(40, 30, Rgb{});
    // Both canvases are 40 wide, so the copied pixels land at the same x and y in the top ten
    // rows. The comparison then covers just the bytes of the short canvas.
    std::copy(short_canvas.pixels.begin(), short_canvas.pixels.end(), tall.pixels.begin());
    const Rgb8Bytes a = to_rgb8(short_canvas, 0.018f, 5);
    const Rgb8Bytes b = to_rgb8(tall, 0.018f, 5);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin()));
    EXPECT_NE(a, to_rgb8(short_canvas, 0.018f, 6));
}

// The finished image of every row-parallel pass, run on a pool of `threads`.
Rgb8Bytes finished_on(int threads) {
    Rgb8Bytes bytes;
    // The arena limits how many threads may run the passes, and execute returns only when the work
    // is done, so bytes is complete when it is returned.
    tbb::task_arena arena(threads);
    arena.execute([&] {
        Canvas canvas = varied(301, 207, 0.0f, 1.0f);
        bloom(canvas, 0.05, 0.8f, 0.4f);
        paper_grain(canvas, 0.1f, 31337);
        vignette(canvas, 0.05, 0.05, 1.4, 0.95, 0.4f);
        bytes = to_rgb8(canvas, 0.018f, 0x6A41);
    });
    return bytes;
}

// Rows are shared out differently for each thread count, so a sum or random state carried from row
// to row would show as differing bytes.
TEST(Dither, SameBytesAtAnyThreadCount) {
    const Rgb8Bytes one = finished_on(1);
    EXPECT_EQ(one, finished_on(8));
    EXPECT_EQ(one, finished_on(3));
}

}  // namespace
}  // namespace quorbel::render
