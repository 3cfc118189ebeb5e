// Throughput of the rasteriser at the largest portrait export (6144 x 4915):
// the post passes and the 8-bit conversion on one thread and on all cores,
// beside a plain copy of the canvas as the limit of a memory-bound pass, and
// the fill and stroke in covered pixels per second for a mix of shapes.
#include <tbb/blocked_range.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <numbers>
#include <vector>

#include "common/hash.h"
#include "render/arc_band.h"
#include "render/canvas.h"
#include "render/dither.h"
#include "render/fill.h"
#include "render/post.h"
#include "render/stroke.h"

namespace {

using namespace quorbel::render;
using Clock = std::chrono::steady_clock;

// Runs two independent halves that print figures for a reader to judge: no timing affects the exit
// status. The post half repeats each pass on one shared canvas inside TBB arenas of different
// widths and relates its time to a parallel memcpy. The raster half builds its shapes, counts the
// pixels they cover on canvases of their own, and only then times the drawing, so counting never
// slows a measured call. Seeds are fixed, which keeps the workload the same from one run to the
// next.
constexpr std::uint64_t WIDTH = 6144;
constexpr std::uint64_t HEIGHT = 4915;

// Best wall time in seconds of `runs` calls.
double best_of(int runs, const std::function<void()>& fn) {
    // Larger than any real timing, so the first run replaces it. Nothing is reset between runs:
    // what fn changes in one call is the input of the next.
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        fn();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}

// A single stream of numbers in which the order of calls decides the result: one extra draw in
// bench_raster changes all the random shapes built after it.
struct Rng {
    std::uint64_t state;
    double next() {  // 0..1
        state = quorbel::splitmix64(state);
        return static_cast<double>(state >> 11) * 0x1.0p-53;
    }
    double in(double lo, double hi) { return lo + (hi - lo) * next(); }
};

Canvas painted_canvas() {
    Canvas canvas(WIDTH, HEIGHT, Rgb{0.08f, 0.09f, 0.12f});
    for (std::uint64_t y = 0; y < HEIGHT; ++y) {
        for (std::uint64_t x = 0; x < WIDTH; ++x) {
            const float fx = static_cast<float>(x) / WIDTH;
            const float fy = static_cast<float>(y) / HEIGHT;
            // Tiles of 512 pixels whose column and row numbers add up to a multiple of 3 are
            // bright, which makes diagonal rows of them. Pixel (1024, 512) is in column 2, row 1,
            // so it gets 0.9.
            const float bright = ((x / 512 + y / 512) % 3 == 0) ? 0.9f : 0.2f;
            canvas.pixels[y * WIDTH + x] = Rgb{bright * fx, bright * fy, bright * (1.0f - fx)};
        }
    }
    return canvas;
}

void report_pass(const char* name, double t1, double tn, double copy_n) {
    // The canvas has about 30.2 Mpix, so a pass of 100 ms is shown as 302 Mpix/s. The last column
    // divides by the parallel copy's time: 30 ms against a 10 ms copy reads 3.0x.
    const double mpix = static_cast<double>(WIDTH * HEIGHT) / 1e6;
    std::printf("  %-14s 1 thread %8.1f ms %7.1f Mpix/s | all cores %7.1f ms %7.1f Mpix/s | %4.1fx copy time\n", name,
                t1 * 1e3, mpix / t1, tn * 1e3, mpix / tn, tn / copy_n);
}

void bench_post() {
    const int cores = tbb::info::default_concurrency();
    std::printf("post passes on %llu x %llu (%.1f Mpix), %d cores\n", static_cast<unsigned long long>(WIDTH),
                static_cast<unsigned long long>(HEIGHT), static_cast<double>(WIDTH * HEIGHT) / 1e6, cores);
    Canvas canvas = painted_canvas();
    std::vector<Rgb> copy(canvas.pixels.size());
    // An arena with one slot, which the calling thread takes, so TBB loops started inside execute
    // run on that thread alone.
    tbb::task_arena single(1);
    tbb::task_arena all(cores);

    const auto plain_copy = [&] { std::memcpy(copy.data(), canvas.pixels.data(), copy.size() * sizeof(Rgb)); };
    const auto parallel_copy = [&] {
        // Tasks get whole rows, so their destination ranges never overlap and need no locking.
        tbb::parallel_for(tbb::blocked_range<std::uint64_t>(0, HEIGHT), [&](const auto& rows) {
            const std::size_t begin = rows.begin() * WIDTH;
            std::memcpy(copy.data() + begin, canvas.pixels.data() + begin, rows.size() * WIDTH * sizeof(Rgb));
        });
    };
    // A lone memcpy starts no TBB work, so it needs no arena to stay on one thread.
    const double copy_1 = best_of(3, plain_copy);
    double copy_n = 0;
    // The repetitions happen inside execute, so entering the arena is not part of the measured
    // time.
    all.execute([&] { copy_n = best_of(3, parallel_copy); });
    report_pass("memory copy", copy_1, copy_n, copy_n);

    struct Pass {
        const char* name;
        std::function<void()> run;
    };
    // to_rgb8 must stay last: its turn in the loop prints the sums gathered from the passes before
    // it. The canvas is not restored between passes or repetitions.
    const Pass passes[] = {
        {"bloom", [&] { bloom(canvas, 0.02, 0.6f, 0.55f); }},
        {"paper_grain", [&] { paper_grain(canvas, 0.05f, 0x5EED); }},
        {"vignette", [&] { vignette(canvas, 0.0, 0.0, 1.25, 1.0, 0.3f); }},
        {"to_rgb8", [&] { (void)to_rgb8(canvas, 0.018f, 0x6A41); }},
    };
    // The targets are set for 8 cores; this machine may have more.
    const int target_cores = std::min(cores, 8);
    // With fewer than 8 cores this arena is as wide as the full one, and the printed thread count
    // says so: a 4-core machine reports 4 threads.
    tbb::task_arena eight(target_cores);
    double post_total = 0;
    double post_total_8 = 0;
    for (const Pass& pass : passes) {
        double t1 = 0;
        double tn = 0;
        double t8 = 0;
        single.execute([&] { t1 = best_of(2, pass.run); });
        all.execute([&] { tn = best_of(3, pass.run); });
        eight.execute([&] { t8 = best_of(3, pass.run); });
        report_pass(pass.name, t1, tn, copy_n);
        // Only the three canvas passes enter the sums; the 8-bit conversion has a target of its
        // own.
        if (std::strcmp(pass.name, "to_rgb8") != 0) {
            post_total += tn;
            post_total_8 += t8;
        } else {
            std::printf("  bloom + paper_grain + vignette: all cores %.3f s, %d threads %.3f s (target <= 0.6 s)\n",
                        post_total, target_cores, post_total_8);
            std::printf("  to_rgb8: all cores %.3f s, %d threads %.3f s (target <= 0.08 s)\n", tn, target_cores, t8);
        }
    }
}

// A workload of shapes and the number of pixels it covers.
struct Workload {
    const char* name;
    std::function<void(Canvas&)> draw;
};

// Pixels a workload blends, counted by drawing it white on black one shape at
// a time would be slow; drawing it with a counting paint is exact for fills.
std::uint64_t covered_by_fill(const std::vector<std::vector<std::vector<Point>>>& shapes) {
    Canvas canvas(WIDTH, HEIGHT, Rgb{});
    // A pixel under two shapes counts twice, since it is blended twice. The counter is a plain
    // integer, so the paint has to be called from one thread at a time.
    std::uint64_t count = 0;
    const auto counting = [&count](double, double) {
        ++count;
        return PaintSample{{1.0f, 1.0f, 1.0f}, 1.0f};
    };
    for (const auto& rings : shapes) fill_rings(canvas, rings, BlendMode::Normal, counting, 0.0f);
    return count;
}

struct Stroke {
    std::vector<Point> points;
    double half_width;
};

// A stroke blends each pixel it gathers once: draw each stroke white on
// black at full opacity and count the pixels it lit inside its box.
std::uint64_t covered_by_strokes(const std::vector<Stroke>& strokes) {
    Canvas canvas(WIDTH, HEIGHT, Rgb{});
    const Paint white{{1.0f, 1.0f, 1.0f}, 1.0f, 0.0f, BlendMode::Normal};
    std::uint64_t count = 0;
    for (const Stroke& s : strokes) {
        stroke_polyline(canvas, s.points, constant_half_width(s.half_width), white);
        double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
        // Points are in canvas units and need canvas.scale to become pixels, whereas half_width is
        // in pixels already and is used below as it is.
        for (const Point& p : s.points) {
            x0 = std::min(x0, p.x * canvas.scale), x1 = std::max(x1, p.x * canvas.scale);
            y0 = std::min(y0, p.y * canvas.scale), y1 = std::max(y1, p.y * canvas.scale);
        }
        // At least half a pixel for hair lines, plus 2 pixels of slack: a half width of 0.3 gives
        // a margin of 2.5, one of 24 gives 26. Pixels lit outside the box would be missed and left
        // for a later stroke to count.
        const double m = std::max(s.half_width, 0.5) + 2.0;
        // The clamp precedes the cast because converting a negative double to an unsigned type is
        // undefined. The upper ends need no such guard: a walk's first point has no negative
        // coordinate, so x1 + m and y1 + m are positive.
        const auto cx0 = static_cast<std::uint64_t>(std::max(0.0, x0 - m));
        const auto cx1 = static_cast<std::uint64_t>(std::min<double>(WIDTH - 1, x1 + m));
        const auto cy0 = static_cast<std::uint64_t>(std::max(0.0, y0 - m));
        const auto cy1 = static_cast<std::uint64_t>(std::min<double>(HEIGHT - 1, y1 + m));
        for (std::uint64_t y = cy0; y <= cy1; ++y) {
            for (std::uint64_t x = cx0; x <= cx1; ++x) {
                Rgb& p = canvas.pixels[y * WIDTH + x];
                if (p.r > 0.0f) ++count;
                // Back to black, so the next stroke's box counts only what that stroke lights;
                // where strokes cross, the pixel counts once for each of them.
                p = Rgb{};
            }
        }
    }
    return count;
}

void report_raster(const char* name, std::uint64_t covered, double seconds) {
    std::printf("  %-30s %9.2f Mpix covered %8.1f ms %7.1f covered Mpix/s\n", name, static_cast<double>(covered) / 1e6,
                seconds * 1e3, static_cast<double>(covered) / 1e6 / seconds);
}

void bench_raster() {
    std::printf("fill_edges and stroke_polyline, single thread, %llu x %llu canvas\n",
                static_cast<unsigned long long>(WIDTH), static_cast<unsigned long long>(HEIGHT));
    Rng rng{2024};
    // 1.25: x runs from 0 to this value while y runs from 0 to 1, so lengths in pixels are divided
    // by HEIGHT on both axes.
    const double aspect = static_cast<double>(WIDTH) / static_cast<double>(HEIGHT);  // units across

    // Many small polygons: 5 to 30 pixel triangles to heptagons.
    std::vector<std::vector<std::vector<Point>>> small;
    for (int i = 0; i < 40000; ++i) {
        const double cx = rng.in(0.0, aspect), cy = rng.in(0.0, 1.0);
        const double r = rng.in(5.0, 30.0) / static_cast<double>(HEIGHT);
        // next() stays below 1, so the product truncates to 0..4 and n is 3 to 7.
        const int n = 3 + static_cast<int>(rng.next() * 5);
        std::vector<Point> ring;
        for (int k = 0; k < n; ++k) {
            // The jitter stays below 0.5 radians, less than the 0.898 between corners of a
            // heptagon, so the corners keep their order around the centre and the outline does not
            // cross itself.
            const double t = 2.0 * std::numbers::pi * k / n + rng.in(0.0, 0.5);
            ring.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
        }
        small.push_back({ring});
    }
    // Drawn as a mosaic draws its tiles, band by band; the same set drawn in
    // random order over the whole canvas shows the cost of memory latency.
    const std::vector<std::vector<std::vector<Point>>> scattered = small;
    // The key is the first corner: its hundredth of the canvas height, about 49 pixels, then its
    // x. A corner at y = 0.234 falls in band 23, and within a band the shapes go from left to
    // right.
    std::sort(small.begin(), small.end(), [](const auto& a, const auto& b) {
        return std::pair(static_cast<int>(a[0][0].y * 100), a[0][0].x) <
               std::pair(static_cast<int>(b[0][0].y * 100), b[0][0].x);
    });
    // A few large ones: sectors, bands and a many-pointed star.
    std::vector<std::vector<std::vector<Point>>> large;
    for (int i = 0; i < 6; ++i) {
        large.push_back({arc_band(0.62, 0.5, 0.1 + 0.05 * i, 0.2 + 0.07 * i, 0.3 * i, 0.3 * i + 2.5, 96)});
    }
    std::vector<Point> star;
    for (int k = 0; k < 64; ++k) {
        const double t = 2.0 * std::numbers::pi * k / 64;
        // Alternating radii make 32 points. The longer one reaches y = 0.98 and x = 1.10 at most,
        // so the star lies wholly on the canvas.
        const double r = k % 2 == 0 ? 0.48 : 0.3;
        star.push_back({0.62 + r * std::cos(t), 0.5 + r * std::sin(t)});
    }
    large.push_back({star});

    const SolidPaint paint = solid_paint(Rgb{0.8f, 0.5f, 0.3f}, 0.7f);
    const auto fill_all = [&](const std::vector<std::vector<std::vector<Point>>>& shapes, Canvas& canvas) {
        for (const auto& rings : shapes) fill_rings(canvas, rings, BlendMode::Normal, paint, 0.0f);
    };

    // Thin strokes (hair lines below a pixel and 1 px) and thick ones, as
    // random walks of short segments.
    const auto walk = [&](int count, int points, double step_px, double hw_lo, double hw_hi) {
        std::vector<Stroke> out;
        for (int i = 0; i < count; ++i) {
            Stroke s{{}, rng.in(hw_lo, hw_hi)};
            double x = rng.in(0.0, aspect), y = rng.in(0.0, 1.0), a = rng.in(0.0, 6.3);
            for (int k = 0; k < points; ++k) {
                // The position is stored before it moves, so a stroke's first point is on the
                // canvas even if the walk then leaves it; the box in covered_by_strokes relies on
                // that.
                s.points.push_back({x, y});
                a += rng.in(-0.3, 0.3);
                x += step_px / static_cast<double>(HEIGHT) * std::cos(a);
                y += step_px / static_cast<double>(HEIGHT) * std::sin(a);
            }
            out.push_back(std::move(s));
        }
        return out;
    };
    // 40 points make 39 segments, so this is 156,000 short segments, against 11,700 longer ones in
    // the thick set. Both sets draw from the shared generator, so swapping these two lines changes
    // both.
    const std::vector<Stroke> thin = walk(4000, 40, 12.0, 0.3, 1.2);
    const std::vector<Stroke> thick = walk(300, 40, 30.0, 6.0, 24.0);
    const Paint stroke_paint{{0.2f, 0.6f, 0.9f}, 0.8f, 0.0f, BlendMode::Normal};
    const auto stroke_all = [&](const std::vector<Stroke>& strokes, Canvas& canvas) {
        for (const Stroke& s : strokes) {
            stroke_polyline(canvas, s.points, constant_half_width(s.half_width), stroke_paint);
        }
    };

    // Shared by the timed drawings and never cleared, so later runs blend over earlier ones; the
    // coverage counts use canvases of their own.
    Canvas canvas(WIDTH, HEIGHT, Rgb{0.1f, 0.1f, 0.1f});
    // Also used for the scattered run: it holds the same shapes, and their order does not change
    // how many pixels they cover.
    const std::uint64_t small_cov = covered_by_fill(small);
    const std::uint64_t large_cov = covered_by_fill(large);
    const double t_scattered = best_of(3, [&] { fill_all(scattered, canvas); });
    const double t_small = best_of(3, [&] { fill_all(small, canvas); });
    const double t_large = best_of(3, [&] { fill_all(large, canvas); });
    report_raster("fill: 40000 small, scattered", small_cov, t_scattered);
    report_raster("fill: 40000 small polygons", small_cov, t_small);
    report_raster("fill: 7 large polygons", large_cov, t_large);
    // Total pixels over total time, not the mean of two rates: 100 Mpix in 500 ms and 60 Mpix in
    // 200 ms give 229 Mpix/s, where the mean would be 250.
    report_raster("fill: mix", small_cov + large_cov, t_small + t_large);

    const std::uint64_t thin_cov = covered_by_strokes(thin);
    const std::uint64_t thick_cov = covered_by_strokes(thick);
    const double t_thin = best_of(3, [&] { stroke_all(thin, canvas); });
    const double t_thick = best_of(3, [&] { stroke_all(thick, canvas); });
    report_raster("stroke: 4000 thin (0.3-1.2 px)", thin_cov, t_thin);
    report_raster("stroke: 300 thick (6-24 px)", thick_cov, t_thick);
    report_raster("stroke: mix", thin_cov + thick_cov, t_thin + t_thick);
    std::printf("  target: fill and stroke >= 150 covered Mpix/s\n");
}

}  // namespace

// With no argument both halves run; "post" or "raster" runs one of them.
int main(int argc, char** argv) {
    // argv[1] is read only when it exists. Any other word selects neither half, and the program
    // ends with status 0 and no output.
    const bool post = argc < 2 || std::strcmp(argv[1], "post") == 0;
    const bool raster = argc < 2 || std::strcmp(argv[1], "raster") == 0;
    if (post) bench_post();
    if (raster) bench_raster();
    return 0;
}
