#include <gtest/gtest.h>

#include <tbb/global_control.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "render/disc.h"
#include "render/draw_list.h"
#include "render/fill.h"
#include "render/rect.h"
#include "render/stroke.h"

namespace quorbel::render {
namespace {

// A small generator of the values the shapes below are made of.
struct Values {
    std::uint64_t x = 12345;

    double next() {
        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(x >> 11) * 0x1.0p-53;
    }
    float next_f() { return static_cast<float>(next()); }
};

const BlendMode MODES[] = {BlendMode::Normal, BlendMode::Multiply, BlendMode::Screen, BlendMode::Add};

bool clean_scratch(const Canvas& canvas) {
    const RasterBuffer<float>& coverage = detail::CanvasScratch::coverage(canvas);
    return detail::CanvasScratch::touched(canvas).empty() &&
           std::all_of(coverage.begin(), coverage.end(), [](float c) { return c == 0.0f; });
}

struct Stroke {
    std::vector<Point> points;  // units
    double half_width = 0;      // units
    Paint paint;
};

// Strokes of every kind a band can cut: long curves across many bands,
// dots, sub-pixel and wide widths, ends off the canvas, all blend modes and
// grain, overlapping so that the order of the blends shows.
std::vector<Stroke> mixed_strokes() {
    std::vector<Stroke> strokes;
    Values v;
    for (int i = 0; i < 300; ++i) {
        Stroke s;
        const int n = i % 17 == 0 ? 1 : 2 + i % 40;
        double px = v.next() * 1.4 - 0.2;
        double py = v.next() * 1.4 - 0.2;
        for (int k = 0; k < n; ++k) {
            s.points.push_back({px, py});
            px += (v.next() - 0.5) * 0.08;
            py += (v.next() - 0.3) * 0.08;
        }
        s.half_width = i % 5 == 0 ? 0.02 * v.next() : 0.003 * v.next();
        s.paint = {{v.next_f(), v.next_f(), v.next_f()},
                   static_cast<float>(0.2 + 0.8 * v.next()),
                   i % 9 == 0 ? 0.5f : 0.0f,
                   MODES[i % 4]};
        strokes.push_back(std::move(s));
    }
    return strokes;
}

// Paints the strokes through a list, recorded in `batches` equal runs, half
// of them with points the list keeps.
void paint_batched(Canvas& canvas, const std::vector<Stroke>& strokes, std::int64_t band_rows, std::size_t batches) {
    DrawList list(canvas, band_rows);
    const std::size_t per = (strokes.size() + batches - 1) / batches;
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        if (i % per == 0) list.draw();
        const double half_width = strokes[i].half_width * canvas.scale;
        if (i % 2 == 0) {
            list.stroke(strokes[i].points, half_width, strokes[i].paint);
        } else {
            list.stroke(std::vector<Point>(strokes[i].points), half_width, strokes[i].paint);
        }
    }
    list.draw();
}

TEST(DrawList, StrokesInBandsGiveTheBitsOfOneStrokeAfterAnotherOnAnyPoolAndBandHeight) {
    const std::vector<Stroke> strokes = mixed_strokes();
    for (const auto& [w, h] : {std::pair{400, 500}, std::pair{333, 97}}) {
        Canvas one(w, h, {0.4f, 0.5f, 0.6f});
        one.seed = 77;
        for (const Stroke& s : strokes) {
            stroke_polyline(one, s.points, constant_half_width(s.half_width * one.scale), s.paint);
        }
        for (const auto& [rows, batches] :
             {std::pair{std::int64_t{1}, std::size_t{1}}, std::pair{std::int64_t{7}, std::size_t{3}},
              std::pair{std::int64_t{32}, std::size_t{1}}, std::pair{std::int64_t{1000}, std::size_t{2}}}) {
            Canvas banded(w, h, {0.4f, 0.5f, 0.6f});
            banded.seed = 77;
            paint_batched(banded, strokes, rows, batches);
            EXPECT_TRUE(banded.pixels == one.pixels) << w << "x" << h << " rows " << rows;
            EXPECT_TRUE(clean_scratch(banded));
        }
        tbb::global_control one_thread(tbb::global_control::max_allowed_parallelism, 1);
        Canvas alone(w, h, {0.4f, 0.5f, 0.6f});
        alone.seed = 77;
        paint_batched(alone, strokes, 16, 1);
        EXPECT_TRUE(alone.pixels == one.pixels);
    }
}

// A paint that depends on the pixel's position, as the gradients of the
// styles do.
struct WavePaint {
    Rgb rgb;

    PaintSample operator()(double x, double y) const {
        return {rgb, static_cast<float>(0.5 + 0.4 * std::sin(0.05 * x + 0.11 * y))};
    }
};

// Every kind of shape the list records, drawn once through `list` (or, with
// no list, straight onto `canvas` with the whole-canvas primitives), in
// three runs between draws: polygons of both paint kinds, with and without
// grain, strokes over them, halos of translucent discs (the one-visit
// form, tiny discs drawn as splats, and paints that go disc by disc), and
// exact rectangles, all overlapping and partly off the canvas.
void paint_every_kind(Canvas& canvas, DrawList* list) {
    Values v;
    const double s = canvas.scale;
    std::vector<std::vector<Edge>> polygons;
    std::vector<std::vector<Point>> lines;
    for (int k = 0; k < 24; ++k) {
        std::vector<Point> ring;
        const double cx = v.next() * 1.3 - 0.15, cy = v.next() * 1.3 - 0.15, r = 0.05 + 0.4 * v.next();
        const int n = 3 + k % 13;
        for (int j = 0; j < n; ++j) {
            const double a = 6.283185307179586 * j / n + 0.2 * v.next();
            const double rr = r * (0.3 + 0.7 * v.next());
            ring.push_back({cx + rr * std::cos(a), cy + 0.5 * rr * std::sin(a)});
        }
        polygons.push_back(ring_edges(std::vector<std::vector<Point>>{ring}));
        lines.push_back(ring);
    }
    std::vector<double> halo;
    for (int i = 0; i < 24; ++i) halo.push_back((1.0 + 0.9 * i / 24.0) * 0.2);
    const std::vector<double> tiny = {0.1 / s, 0.3 / s, 0.45 / s, 2.0 / s};
    const std::vector<double> shrinking = {0.3, 0.1, 0.2};
    for (int run = 0; run < 3; ++run) {
        for (int k = run; k < 24; k += 3) {
            const Rgb rgb{v.next_f(), v.next_f(), v.next_f()};
            const BlendMode mode = MODES[k % 4];
            const float grain = k % 3 == 0 ? 0.3f : 0.0f;
            const Paint line{rgb, 0.9f, k % 2 == 0 ? 0.2f : 0.0f, MODES[(k + 1) % 4]};
            const double half_width = (k % 4 == 0 ? 0.01 : 0.001) * s;
            if (list == nullptr) {
                if (k % 2 == 0) {
                    fill_edges(canvas, polygons[k], mode, solid_paint(rgb, 0.8f), grain);
                } else {
                    fill_edges(canvas, polygons[k], mode, WavePaint{rgb}, grain);
                }
                stroke_polyline(canvas, lines[k], constant_half_width(half_width), line);
            } else {
                if (k % 2 == 0) {
                    list->fill(polygons[k], mode, solid_paint(rgb, 0.8f), grain);
                } else {
                    list->fill(polygons[k], mode, WavePaint{rgb}, grain);
                }
                list->stroke(lines[k], half_width, line);
            }
        }
        const double cx = 0.2 + 0.3 * run, cy = 0.9 - 0.35 * run;
        const Paint halo_paint{{0.9f, 0.7f, 0.2f}, 0.05f, 0.0f, BlendMode::Normal};
        const Paint grained{{0.2f, 0.7f, 0.9f}, 0.3f, 0.2f, BlendMode::Normal};
        const Paint screen{{0.2f, 0.9f, 0.3f}, 0.3f, 0.0f, BlendMode::Screen};
        const Paint mat{{0.95f, 0.94f, 0.9f}, 1.0f, 0.0f, BlendMode::Normal};
        if (list == nullptr) {
            for (double r : halo) fill_disc(canvas, cx, cy, r, halo_paint);
            for (double r : tiny) fill_disc(canvas, 0.5, 0.3 + 0.1 * run, r, halo_paint);
            for (double r : halo) fill_disc(canvas, cy, cx, r * 0.5, grained);
            for (double r : shrinking) fill_disc(canvas, cx, 0.5, r, screen);
            fill_rect_exact(canvas, -0.1, 0.013 + 0.2 * run, 0.7, 0.0871 + 0.3 * run, mat);
        } else {
            list->discs(cx, cy, halo, halo_paint);
            list->discs(0.5, 0.3 + 0.1 * run, tiny, halo_paint);
            std::vector<double> half;
            for (double r : halo) half.push_back(r * 0.5);
            list->discs(cy, cx, half, grained);
            list->discs(cx, 0.5, shrinking, screen);
            list->rect(-0.1, 0.013 + 0.2 * run, 0.7, 0.0871 + 0.3 * run, mat);
            list->draw();
        }
    }
}

TEST(DrawList, EveryShapeKindInBandsGivesTheBitsOfTheWholeCanvasPrimitives) {
    for (const auto& [w, h] : {std::pair{240, 300}, std::pair{333, 97}}) {
        Canvas one(w, h, {0.3f, 0.25f, 0.2f});
        one.seed = 5;
        paint_every_kind(one, nullptr);
        const auto painted = [&](auto&& make_list) {
            Canvas canvas(w, h, {0.3f, 0.25f, 0.2f});
            canvas.seed = 5;
            DrawList list = make_list(canvas);
            paint_every_kind(canvas, &list);
            return canvas;
        };
        // One band as tall as the canvas is every shape drawn on its own.
        for (std::int64_t rows : {std::int64_t{1}, std::int64_t{7}, std::int64_t{32}, std::int64_t{h}}) {
            EXPECT_TRUE(painted([rows](Canvas& c) { return DrawList(c, rows); }).pixels == one.pixels)
                << w << "x" << h << " rows " << rows;
        }
        EXPECT_TRUE(painted([](Canvas& c) { return DrawList(c); }).pixels == one.pixels);
        EXPECT_TRUE(painted([](Canvas& c) { return DrawList(c, Replay::Sequential); }).pixels == one.pixels);
        tbb::task_arena(1).execute(
            [&] { EXPECT_TRUE(painted([](Canvas& c) { return DrawList(c, 7); }).pixels == one.pixels); });
    }
}

std::vector<double> halo_radii(double r) {
    std::vector<double> radii;
    for (int i = 0; i < 24; ++i) radii.push_back((1.0 + 0.9 * i / 24.0) * r);
    return radii;
}

// A background whose pixels repeat in runs and change between them, as a
// smooth gradient does, with an odd one out now and then.
Canvas background(std::uint64_t w, std::uint64_t h) {
    Canvas canvas(w, h, {0.1f, 0.2f, 0.3f});
    for (std::size_t i = 0; i < canvas.pixels.size(); ++i) {
        const float v = static_cast<float>((i / 5) % 3) * 0.1f;
        canvas.pixels[i] = i % 23 == 0 ? Rgb{0.9f, 0.0f, v} : Rgb{0.1f + v, 0.2f, 0.3f};
    }
    return canvas;
}

Canvas disc_by_disc(std::uint64_t w, std::uint64_t h, double cx, double cy, const std::vector<double>& radii,
                    const Paint& paint) {
    Canvas canvas = background(w, h);
    for (double r : radii) fill_disc(canvas, cx, cy, r, paint);
    return canvas;
}

Canvas listed_discs(std::uint64_t w, std::uint64_t h, double cx, double cy, const std::vector<double>& radii,
                    const Paint& paint) {
    Canvas canvas = background(w, h);
    DrawList list(canvas);
    list.discs(cx, cy, radii, paint);
    list.draw();
    return canvas;
}

TEST(DrawList, HaloOfDiscsGivesTheBitsOfOneDiscAtATime) {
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
    const Paint paint{{0.9f, 0.7f, 0.2f}, 0.016f, 0.0f, BlendMode::Normal};
    for (const Case& c : cases) {
        const std::vector<double> radii = halo_radii(c.r);
        const Canvas expected = disc_by_disc(c.w, c.h, c.cx, c.cy, radii, paint);
        EXPECT_EQ(listed_discs(c.w, c.h, c.cx, c.cy, radii, paint).pixels, expected.pixels) << c.w << "x" << c.h;
        tbb::task_arena(1).execute([&] {
            EXPECT_EQ(listed_discs(c.w, c.h, c.cx, c.cy, radii, paint).pixels, expected.pixels) << c.w << "x" << c.h;
        });
    }
}

TEST(DrawList, HaloWithGrainOrAnotherBlendGoesDiscByDisc) {
    const std::vector<double> radii = halo_radii(0.2);
    for (const Paint& paint : {Paint{{0.9f, 0.7f, 0.2f}, 0.3f, 0.2f, BlendMode::Normal},
                               Paint{{0.9f, 0.7f, 0.2f}, 0.3f, 0.0f, BlendMode::Screen}}) {
        EXPECT_EQ(listed_discs(100, 100, 0.5, 0.5, radii, paint).pixels,
                  disc_by_disc(100, 100, 0.5, 0.5, radii, paint).pixels);
    }
}

}  // namespace
}  // namespace quorbel::render
