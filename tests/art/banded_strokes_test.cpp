/*
 * Paints one fixed set of pseudo-random strokes twice, directly with stroke_polyline and through
 * BandedStrokes, and demands identical pixels. The direct painting is the reference for several
 * band heights, batch splits and a pool held to one thread. Since the strokes overlap, a band that
 * blended them in another order would show up as a difference.
 */
#include <gtest/gtest.h>

#include <tbb/global_control.h>

#include <algorithm>

#include "art/banded_strokes.h"
#include "render/stroke.h"

namespace quorbel::art {
namespace {

struct Stroke {
    std::vector<render::Point> points;  // units
    double half_width = 0;              // units
    render::Paint paint;
};

// Strokes of every kind a band can cut: long curves across many bands,
// dots, sub-pixel and wide widths, ends off the canvas, all blend modes and
// grain, overlapping so that the order of the blends shows.
std::vector<Stroke> mixed_strokes() {
    std::vector<Stroke> strokes;
    std::uint64_t x = 12345;
    const auto next = [&x] {
        // The product wraps modulo 2^64, which unsigned arithmetic defines, so the strokes are the
        // same on every run. The top 53 bits times 2^-53 give a double from 0 up to but not
        // including 1.
        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(x >> 11) * 0x1.0p-53;
    };
    const render::BlendMode modes[] = {render::BlendMode::Normal, render::BlendMode::Multiply,
                                       render::BlendMode::Screen, render::BlendMode::Add};
    for (int i = 0; i < 300; ++i) {
        Stroke s;
        const int n = i % 17 == 0 ? 1 : 2 + i % 40;
        double px = next() * 1.4 - 0.2;
        double py = next() * 1.4 - 0.2;
        for (int k = 0; k < n; ++k) {
            s.points.push_back({px, py});
            px += (next() - 0.5) * 0.08;
            // Subtracting 0.3 instead of 0.5 makes y grow by 0.016 a step on average, so long
            // strokes drift across many rows and bands.
            py += (next() - 0.3) * 0.08;
        }
        // The periods 5, 9 and 4 for width, grain and blend mode share no factor, so all their
        // combinations occur within 180 strokes.
        s.half_width = i % 5 == 0 ? 0.02 * next() : 0.003 * next();
        s.paint = {{static_cast<float>(next()), static_cast<float>(next()), static_cast<float>(next())},
                   static_cast<float>(0.2 + 0.8 * next()), i % 9 == 0 ? 0.5f : 0.0f, modes[i % 4]};
        strokes.push_back(std::move(s));
    }
    return strokes;
}

// Paints the strokes through a batch, recorded in `batches` equal runs.
void paint_batched(render::Canvas& canvas, const std::vector<Stroke>& strokes, std::int64_t band_rows,
                   std::size_t batches) {
    BandedStrokes batch(canvas, band_rows);
    // Rounded up, so that no more than `batches` runs arise: 300 strokes in 3 batches make runs of
    // 100.
    const std::size_t per = (strokes.size() + batches - 1) / batches;
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        // Draws the run recorded so far before the next one starts. At i = 0 the batch is still
        // empty, so this also covers drawing nothing; the last run is left to the call after the
        // loop.
        if (i % per == 0) batch.draw();
        batch.add(strokes[i].points, strokes[i].half_width * canvas.scale, strokes[i].paint);
    }
    batch.draw();
}

TEST(BandedStrokes, SameBitsAsOneStrokeAfterAnotherOnAnyPoolAndBandHeight) {
    const std::vector<Stroke> strokes = mixed_strokes();
    for (const auto& [w, h] : {std::pair{400, 500}, std::pair{333, 97}}) {
        render::Canvas one(w, h, {0.4f, 0.5f, 0.6f});
        one.seed = 77;
        for (const Stroke& s : strokes) {
            render::stroke_polyline(one, s.points, render::constant_half_width(s.half_width * one.scale), s.paint);
        }
        // Bands of 7 rows leave a shorter last band at both heights (500 = 71 * 7 + 3), and 1000
        // rows put the whole canvas into one band.
        for (const auto& [rows, batches] : {std::pair{std::int64_t{1}, std::size_t{1}}, std::pair{std::int64_t{7}, std::size_t{3}},
                                            std::pair{std::int64_t{32}, std::size_t{1}}, std::pair{std::int64_t{1000}, std::size_t{2}}}) {
            render::Canvas banded(w, h, {0.4f, 0.5f, 0.6f});
            banded.seed = 77;
            paint_batched(banded, strokes, rows, batches);
            EXPECT_TRUE(banded.pixels == one.pixels) << w << "x" << h << " rows " << rows;
            EXPECT_TRUE(std::all_of(banded.coverage.begin(), banded.coverage.end(), [](float c) { return c == 0.0f; }));
        }
        // The limit lasts as long as this object, to the end of the loop body, so the next canvas
        // size starts on the full pool again.
        tbb::global_control one_thread(tbb::global_control::max_allowed_parallelism, 1);
        render::Canvas alone(w, h, {0.4f, 0.5f, 0.6f});
        alone.seed = 77;
        paint_batched(alone, strokes, 16, 1);
        EXPECT_TRUE(alone.pixels == one.pixels);
    }
}

}  // namespace
}  // namespace quorbel::art
