#include "render/post.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/saturate.h"
#include "render/noise.h"

namespace quorbel::render {

namespace {

// Runs `row_fn(y)` for every canvas row on the pool.
template <class F>
void for_each_row(const Canvas& canvas, const F& row_fn) {
    if (canvas.width == 0) fatal("post pass on a canvas of width 0");
    tbb::parallel_for(tbb::blocked_range<std::uint64_t>(0, canvas.height),
                      [&](const tbb::blocked_range<std::uint64_t>& rows) {
                          for (std::uint64_t y = rows.begin(); y != rows.end(); ++y) row_fn(y);
                      });
}

// The bloom's coarse grid of glow cells, row-major.
struct Grid {
    std::uint64_t w = 0;
    std::uint64_t h = 0;
    std::vector<Rgb> cells;

    Rgb& at(std::uint64_t x, std::uint64_t y) { return cells[y * w + x]; }
    const Rgb& at(std::uint64_t x, std::uint64_t y) const { return cells[y * w + x]; }
};

Rgb add(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb sub(Rgb a, Rgb b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
Rgb mul(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }

// Each cell holds the mean of its block's pixels weighted by how far their
// luma rises above the threshold; pixels outside the source weigh nothing.
void bright_pass(const Canvas& canvas, std::uint64_t cell, float threshold, const BloomSource& source, Grid& grid) {
    const float range = std::max(1.0f - threshold, 0.001f);
    tbb::parallel_for(tbb::blocked_range<std::uint64_t>(0, grid.h),
                      [&](const tbb::blocked_range<std::uint64_t>& grid_rows) {
                          std::vector<Rgb> sums(grid.w);
                          std::vector<float> counts(grid.w);
                          for (std::uint64_t gy = grid_rows.begin(); gy != grid_rows.end(); ++gy) {
                              std::fill(sums.begin(), sums.end(), Rgb{});
                              std::fill(counts.begin(), counts.end(), 0.0f);
                              const std::uint64_t y_end = std::min(canvas.height, cell * (gy + 1));
                              // Row by row, left to right: the order each cell's sums are formed in.
                              for (std::uint64_t y = cell * gy; y < y_end; ++y) {
                                  const Rgb* row = canvas.pixels.data() + y * canvas.width;
                                  const bool row_lit = y >= source.y0 && y < source.y1;
                                  for (std::uint64_t gx = 0; gx < grid.w; ++gx) {
                                      const std::uint64_t x_end = std::min(canvas.width, cell * (gx + 1));
                                      Rgb s = sums[gx];
                                      float n = counts[gx];
                                      for (std::uint64_t x = cell * gx; x < x_end; ++x) {
                                          n += 1.0f;
                                          if (!row_lit || x < source.x0 || x >= source.x1) continue;
                                          const Rgb& p = row[x];
                                          const float luma = 0.2126f * p.r + 0.7152f * p.g + 0.0722f * p.b;
                                          const float b = std::max(0.0f, (luma - threshold) / range);
                                          s = Rgb{s.r + b * p.r, s.g + b * p.g, s.b + b * p.b};
                                      }
                                      sums[gx] = s;
                                      counts[gx] = n;
                                  }
                              }
                              for (std::uint64_t gx = 0; gx < grid.w; ++gx) {
                                  const Rgb& s = sums[gx];
                                  const float n = counts[gx];
                                  grid.at(gx, gy) = Rgb{s.r / n, s.g / n, s.b / n};
                              }
                          }
                      });
}

// Repeats the edge cells for indices outside 0 .. n - 1. `n` must be at least 1, or n - 1 wraps.
// Negatives are handled before the cast, which would turn them into huge values and pick the last
// cell instead of the first.
std::uint64_t clamp_index(std::int64_t i, std::uint64_t n) {
    if (i < 0) return 0;
    const auto u = static_cast<std::uint64_t>(i);
    return u >= n ? n - 1 : u;
}

// The cells of the window around a line's first cell, as (index, times)
// pairs in the order the window sums them: clamp(j - k) for j = 0 .. 2k, the
// edges repeated. A window that reaches past both ends of the line holds its
// first cell k + 1 times and its last k - (n - 1) times more; those repeats
// come as one pair each, so a huge radius costs no more than the line. A
// narrower window (every artwork's, on a canvas more than one pixel across)
// is visited cell by cell, in the order their bits rest on.
template <class F>
void for_each_window_cell(std::int64_t k, std::uint64_t n, const F& take) {
    const auto ku = static_cast<std::uint64_t>(k);
    if (ku < n) {
        for (std::int64_t j = 0; j <= 2 * k; ++j) take(clamp_index(j - k, n), 1);
        return;
    }
    take(0, ku + 1);
    for (std::uint64_t i = 1; i < n; ++i) take(i, 1);
    take(n - 1, ku - (n - 1));
}

// `cell` added to `sum` `times` times, a repeat as one product.
Rgb add_times(Rgb sum, Rgb cell, std::uint64_t times) {
    return add(sum, times == 1 ? cell : mul(cell, static_cast<float>(times)));
}

// One running-sum box filter of half-width k along x (from `in` into `out`),
// edges repeated.
void box_rows(const Grid& in, Grid& out, std::int64_t k, float w) {
    tbb::parallel_for(tbb::blocked_range<std::uint64_t>(0, in.h), [&](const tbb::blocked_range<std::uint64_t>& rows) {
        for (std::uint64_t y = rows.begin(); y != rows.end(); ++y) {
            const Rgb* src = in.cells.data() + y * in.w;
            Rgb* dst = out.cells.data() + y * in.w;
            Rgb sum{};
            for_each_window_cell(k, in.w,
                                 [&](std::uint64_t i, std::uint64_t times) { sum = add_times(sum, src[i], times); });
            for (std::uint64_t x = 0; x < in.w; ++x) {
                dst[x] = mul(sum, w);
                const auto xi = static_cast<std::int64_t>(x);
                sum = add(sum, sub(src[clamp_index(xi + k + 1, in.w)], src[clamp_index(xi - k, in.w)]));
            }
        }
    });
}

// The same filter along y. Columns are processed side by side, a block of
// them per task, so the grid is walked row by row; each column's sums are
// formed exactly as on its own.
void box_columns(const Grid& in, Grid& out, std::int64_t k, float w) {
    tbb::parallel_for(tbb::blocked_range<std::uint64_t>(0, in.w, 32),
                      [&](const tbb::blocked_range<std::uint64_t>& cols) {
                          const std::uint64_t c0 = cols.begin();
                          const std::uint64_t n = cols.end() - c0;
                          std::vector<Rgb> sums(n);
                          for_each_window_cell(k, in.h, [&](std::uint64_t row, std::uint64_t times) {
                              const Rgb* src = in.cells.data() + row * in.w + c0;
                              for (std::uint64_t c = 0; c < n; ++c) sums[c] = add_times(sums[c], src[c], times);
                          });
                          for (std::uint64_t y = 0; y < in.h; ++y) {
                              const auto yi = static_cast<std::int64_t>(y);
                              const Rgb* enter = in.cells.data() + clamp_index(yi + k + 1, in.h) * in.w + c0;
                              const Rgb* leave = in.cells.data() + clamp_index(yi - k, in.h) * in.w + c0;
                              Rgb* dst = out.cells.data() + y * in.w + c0;
                              for (std::uint64_t c = 0; c < n; ++c) {
                                  dst[c] = mul(sums[c], w);
                                  sums[c] = add(sums[c], sub(enter[c], leave[c]));
                              }
                          }
                      });
}

// Where a pixel centre falls between grid cell centres along one axis.
struct GridTap {
    // The two neighbouring cells and the weight `f` of the second; the first weighs 1 - f.
    std::uint64_t i0;
    std::uint64_t i1;
    float f;
};

GridTap grid_tap(std::uint64_t p, std::uint64_t cell, std::uint64_t n) {
    const float g =
        std::clamp((static_cast<float>(p) + 0.5f) / static_cast<float>(cell) - 0.5f, 0.0f, static_cast<float>(n - 1));
    const float g0 = std::floor(g);
    const auto i0 = static_cast<std::uint64_t>(g0);
    return {i0, std::min(n - 1, i0 + 1), g - g0};
}

}  // namespace

namespace detail {

std::uint64_t bloom_cell(double pixel_radius) {
    // A radius of 48 pixels gives cells of 8, one of 200 is capped at 16. The lower limit of 1
    // also keeps later divisions by the cell size valid.
    return std::clamp<std::uint64_t>(saturating_cast<std::uint64_t>(pixel_radius / 6.0), 1, 16);
}

std::uint64_t bloom_box_half_width(double pixel_radius, std::uint64_t cell) {
    // Capped far beyond any grid so that the window width 2k + 1 cannot overflow.
    const std::uint64_t k = std::min<std::uint64_t>(
        saturating_cast<std::uint64_t>(pixel_radius / static_cast<double>(cell)), std::uint64_t{1} << 40);
    // A radius of 48 pixels on cells of 8 gives k = 6, a window of 13 cells. Even a radius of 0
    // blurs over 3 cells.
    return std::max<std::uint64_t>(1, k);
}

}  // namespace detail

void bloom(Canvas& canvas, double radius, float strength, float threshold, const BloomSource& source) {
    if (canvas.width == 0) fatal("post pass on a canvas of width 0");
    if (canvas.height == 0) return;
    const double r = radius * canvas.scale;
    const std::uint64_t cell = detail::bloom_cell(r);
    Grid grid{(canvas.width + cell - 1) / cell, (canvas.height + cell - 1) / cell, {}};
    grid.cells.resize(grid.w * grid.h);
    bright_pass(canvas, cell, threshold, source, grid);

    const auto k = static_cast<std::int64_t>(detail::bloom_box_half_width(r, cell));
    const float w = 1.0f / static_cast<float>(2 * k + 1);
    Grid tmp{grid.w, grid.h, std::vector<Rgb>(grid.cells.size())};
    for (int round = 0; round < 3; ++round) {
        box_rows(grid, tmp, k, w);
        box_columns(tmp, grid, k, w);
    }

    std::vector<GridTap> taps_x(canvas.width);
    for (std::uint64_t x = 0; x < canvas.width; ++x) taps_x[x] = grid_tap(x, cell, grid.w);
    const Grid& glow = grid;
    for_each_row(canvas, [&](std::uint64_t y) {
        const GridTap ty = grid_tap(y, cell, glow.h);
        const Rgb* row0 = glow.cells.data() + ty.i0 * glow.w;
        const Rgb* row1 = glow.cells.data() + ty.i1 * glow.w;
        const float fy = ty.f;
        Rgb* px = canvas.pixels.data() + y * canvas.width;
        for (std::uint64_t x = 0; x < canvas.width; ++x) {
            const GridTap& tx = taps_x[x];
            const float fx = tx.f;
            const Rgb& c00 = row0[tx.i0];
            const Rgb& c10 = row0[tx.i1];
            const Rgb& c01 = row1[tx.i0];
            const Rgb& c11 = row1[tx.i1];
            const auto screen = [&](float p, float v00, float v10, float v01, float v11) {
                float s =
                    ((v11 * fx + v01 * (1.0f - fx)) * fy + (v10 * fx + v00 * (1.0f - fx)) * (1.0f - fy)) * strength;
                // Capped so that a glow that is not a number caps too: one
                // such pixel spreads through the running sums of the blur.
                s = s < 1.0f ? s : 1.0f;
                return 1.0f - (1.0f - s) * (1.0f - p);
            };
            Rgb& p = px[x];
            p.r = screen(p.r, c00.r, c10.r, c01.r, c11.r);
            p.g = screen(p.g, c00.g, c10.g, c01.g, c11.g);
            p.b = screen(p.b, c00.b, c10.b, c01.b, c11.b);
        }
    });
}

void paper_grain(Canvas& canvas, float strength, std::uint64_t seed) {
    constexpr double octave = 2.03;
    constexpr double octave2 = 2.03 * 2.03;
    const double scale = canvas.scale;
    // The x half of every noise layer depends on the column alone: work it
    // out once for the pass, read-only for the row tasks.
    struct Columns {
        NoiseColumn cloud1, cloud2, cloud3, streak, tooth;
    };
    std::vector<Columns> columns(canvas.width);
    for (std::uint64_t x = 0; x < canvas.width; ++x) {
        const double u = static_cast<double>(x) / scale;
        const double u7 = 7.0 * u;
        columns[x] = {noise_column(u7), noise_column(u7 * octave), noise_column(u7 * octave2), noise_column(220.0 * u),
                      noise_column(900.0 * u)};
    }
    for_each_row(canvas, [&](std::uint64_t y) {
        const double v = static_cast<double>(y) / scale;
        const double v7 = 7.0 * v;
        NoiseRow cloud1(v7, seed);
        NoiseRow cloud2(v7 * octave, seed + 40503);
        NoiseRow cloud3(v7 * octave2, seed + 81006);
        NoiseRow streak(26.0 * v, seed ^ 0xF1B2);
        NoiseRow tooth(900.0 * v, seed ^ 0x7007);
        Rgb* px = canvas.pixels.data() + y * canvas.width;
        for (std::uint64_t x = 0; x < canvas.width; ++x) {
            const Columns& c = columns[x];
            const double fbm = (0.5 * cloud1(c.cloud1) + 0.25 * cloud2(c.cloud2) + 0.125 * cloud3(c.cloud3)) / 0.875;
            const double fibre = streak(c.streak);
            const double fine = tooth(c.tooth);
            const float g = static_cast<float>(0.12 * fine + (0.22 * fibre + 0.55 * fbm));
            const float factor = g * strength + 1.0f;
            Rgb& p = px[x];
            p = Rgb{p.r * factor, p.g * factor, p.b * factor};
        }
    });
}

void vignette(Canvas& canvas, double x0, double y0, double x1, double y1, float strength) {
    const double s = canvas.scale;
    x0 *= s;
    y0 *= s;
    x1 *= s;
    y1 *= s;
    const double cx = (x0 + x1) * 0.5;
    const double cy = (y0 + y1) * 0.5;
    // The distance from the centre to a corner, in pixels; it makes the falloff relative to the
    // rectangle's size.
    const double half_diagonal = 0.5 * std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
    for_each_row(canvas, [&](std::uint64_t y) {
        const double py = static_cast<double>(y) + 0.5;
        // Written as a negated test so that a bound that is not a number skips the row. A
        // rectangle with y1 below y0 likewise changes nothing.
        if (!(y0 <= py && py <= y1)) return;
        const double dy = py - cy;
        Rgb* px = canvas.pixels.data() + y * canvas.width;
        for (std::uint64_t x = 0; x < canvas.width; ++x) {
            const double pxc = static_cast<double>(x) + 0.5;
            if (!(x0 <= pxc && pxc <= x1)) continue;
            const double dx = pxc - cx;
            const double d = std::sqrt(dx * dx + dy * dy);
            // Starts at 0.45 of the half-diagonal and would reach 1 at 1.1, beyond the corners. At
            // a corner t is 0.55 / 0.65, about 0.846, which the smooth curve below turns into
            // about 0.936; strength 0.5 then keeps about 53 % of the pixel.
            const double t = std::clamp((d / half_diagonal - 0.45) / 0.65, 0.0, 1.0);
            const float f = static_cast<float>(t * t * (3.0 - 2.0 * t));
            const float keep = 1.0f - f * strength;
            Rgb& p = px[x];
            p = Rgb{p.r * keep, p.g * keep, p.b * keep};
        }
    });
}

}  // namespace quorbel::render
