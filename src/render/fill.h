#pragma once
// Anti-aliased polygon fill by signed-area accumulation: one pass over the
// edges writes each edge's exact area contribution into a cell per pixel of
// the clipped bounding box (the canvas's reused `accum`), then one running
// sum per row gives each pixel's accumulated winding area. Coverage is its
// absolute value capped at 1, so same-orientation overlaps unite, opposite
// orientations cut holes, and a whole multi-contour shape blends each pixel
// at most once.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "render/canvas.h"
#include "render/edge.h"
#include "render/fill_paint.h"
#include "render/point.h"
#include "render/row_band.h"

namespace quorbel::render {

// Coverage at or below this is a sliver that a fill leaves unpainted.
inline constexpr float COVERAGE_SLIVER = 0.0005f;

namespace detail {

// The clipped pixel box of a fill and the row layout of its cells.
struct FillBox {
    std::int64_t x0 = 0;
    std::int64_t y0 = 0;
    std::int64_t w = 0;
    std::int64_t h = 0;
    std::int64_t stride = 0;  // w + 2: the two extra cells take the spill of the right side
    // The box rows whose cells are held, [j0, j1): all of them unless the
    // fill is limited to a band of rows.
    std::int64_t j0 = 0;
    std::int64_t j1 = 0;
};

// Whether eight cells are all zero (of either sign).
inline bool all_zero8(const float* cells) {
    std::uint32_t bits[8];
    std::memcpy(bits, cells, sizeof bits);
    std::uint32_t any = 0;
    for (std::uint32_t b : bits) any |= b;
    return (any & 0x7fffffffu) == 0;
}

#if defined(__SSE2__)
// blend_pixel_as for eight neighbouring pixels of one colour with one
// effective coverage `a` (> 0) and no grain.
template <BlendMode M>
void blend_uniform_run8(Canvas& canvas, std::uint64_t index, Rgb s, float a) {
    if (index + 8 > canvas.pixels.size()) [[unlikely]] {
        fatal("blend_pixel index outside the canvas");
    }
    const ColourLanes src(s);
    const __m128 av = _mm_set1_ps(a);
    float* dst = reinterpret_cast<float*>(canvas.pixels.data() + index);
    const auto group = [&](int q, __m128 s_lanes) {
        float* p = dst + 4 * q;
        _mm_storeu_ps(p, blend_lanes<M>(_mm_loadu_ps(p), s_lanes, av));
    };
    group(0, src.v[0]);
    group(1, src.v[1]);
    group(2, src.v[2]);
    group(3, src.v[0]);
    group(4, src.v[1]);
    group(5, src.v[2]);
}
#endif

// The box of the edges' pixels, clipped to the canvas, with every row held;
// w or h is 0 or less when nothing can be drawn.
FillBox fill_box(const Canvas& canvas, std::span<const Edge> edges);

// Sizes `accum` to the box rows within `rows` and accumulates every edge
// into them; no rows (j0 = j1) when nothing can be drawn there. The box is
// that of the whole fill, and an edge's pen steps through every row of the
// box as in the whole fill, so each held row gets the same cells.
FillBox accumulate_edges(const Canvas& canvas, std::span<const Edge> edges, std::vector<float>& accum, RowBand rows);

template <FillPaint P>
void fill_rows(Canvas& canvas, std::vector<float>& accum, RowBand rows, std::span<const Edge> edges, BlendMode blend,
               const P& paint, float grain) {
    if (edges.empty()) return;
    const FillBox box = accumulate_edges(canvas, edges, accum, rows);
    with_blend_mode(blend, [&](auto mode) {
        for (std::int64_t j = box.j0; j < box.j1; ++j) {
            const float* row = accum.data() + (j - box.j0) * box.stride;
            const std::int64_t py = box.y0 + j;
            const double cy = static_cast<double>(py) + 0.5;
            const std::uint64_t base =
                static_cast<std::uint64_t>(py) * canvas.width + static_cast<std::uint64_t>(box.x0);
            // Rows of a small shape lie far apart in a large canvas; fetching
            // the start of the pixels two rows ahead hides most of that
            // latency (the hardware streams the rest of a long row).
            if (j + 2 < box.j1) {
                prefetch_pixels(canvas, base + 2 * canvas.width,
                                std::min<std::uint64_t>(static_cast<std::uint64_t>(box.w), 48));
            }
            float sum = 0.0f;
            const auto blend_cell = [&](std::int64_t i, float cov) {
                const PaintSample s = paint(static_cast<double>(box.x0 + i) + 0.5, cy);
                blend_pixel_as<mode()>(canvas, base + static_cast<std::uint64_t>(i),
                                       Paint{s.rgb, s.alpha, grain, blend}, cov);
            };
            std::int64_t i = 0;
            while (i < box.w) {
                // Away from the outline the cells are zero and the sum does not
                // change (adding a zero can at most flip the sign of a zero sum,
                // which the absolute value ignores): a run of zero cells shares
                // one coverage, decided without adding them one by one.
                if (i + 8 <= box.w && all_zero8(row + i)) {
                    const float cov = std::min(std::fabs(sum), 1.0f);
                    if (cov > COVERAGE_SLIVER) {
#if defined(__SSE2__)
                        // A solid paint gives every pixel of the run the same
                        // colour and alpha, so without grain the run blends
                        // as one.
                        if constexpr (std::is_same_v<P, SolidPaint>) {
                            if (!(grain > 0.0f)) {
                                const PaintSample s = paint(static_cast<double>(box.x0 + i) + 0.5, cy);
                                const float a = cov * s.alpha;
                                if (a > 0.0f) {
                                    blend_uniform_run8<mode()>(canvas, base + static_cast<std::uint64_t>(i), s.rgb, a);
                                }
                                i += 8;
                                continue;
                            }
                        }
#endif
                        for (std::int64_t k = i; k < i + 8; ++k) blend_cell(k, cov);
                    }
                    i += 8;
                    continue;
                }
#if defined(__SSE2__)
                // The outline's cells: the sum still runs one cell at a time,
                // but a solid paint without grain blends the eight pixels in
                // two groups of four lanes, those at or below the sliver limit
                // (or not positive) keeping their bits.
                if constexpr (std::is_same_v<P, SolidPaint>) {
                    if (!(grain > 0.0f) && i + 8 <= box.w) {
                        const PaintSample s = paint(static_cast<double>(box.x0 + i) + 0.5, cy);
                        const ColourLanes src(s.rgb);
                        const __m128 alpha = _mm_set1_ps(s.alpha);
                        const __m128 limit = _mm_set1_ps(COVERAGE_SLIVER);
                        const std::uint64_t index = base + static_cast<std::uint64_t>(i);
                        if (index + 8 > canvas.pixels.size()) [[unlikely]] {
                            fatal("blend_pixel index outside the canvas");
                        }
                        float* dst = reinterpret_cast<float*>(canvas.pixels.data() + index);
                        for (int half = 0; half < 2; ++half) {
                            float cov[4];
                            for (float& c : cov) {
                                sum += row[i++];
                                c = std::min(std::fabs(sum), 1.0f);
                            }
                            const __m128 cv = _mm_loadu_ps(cov);
                            const __m128 a = _mm_mul_ps(cv, alpha);
                            const __m128 live = _mm_and_ps(_mm_cmpgt_ps(cv, limit), _mm_cmpgt_ps(a, _mm_setzero_ps()));
                            blend_quad<mode()>(dst + 12 * half, src, a, live);
                        }
                        continue;
                    }
                }
#endif
                const std::int64_t end = std::min(i + 8, box.w);
                for (; i < end; ++i) {
                    sum += row[i];
                    const float cov = std::min(std::fabs(sum), 1.0f);
                    if (cov > COVERAGE_SLIVER) blend_cell(i, cov);
                }
            }
        }
    });
}

// fill_edges limited to the rows of `band`, accumulating in `accum` (any
// contents) instead of the canvas's own: each pixel of the band gets the
// bits fill_edges gives it and no other pixel changes. Horizontal bands
// filled at once, each with its own `accum` and the same fills in the same
// order, therefore paint the canvas of one thread (DrawList).
template <FillPaint P>
void fill_edges_band(Canvas& canvas, std::vector<float>& accum, RowBand band, std::span<const Edge> edges,
                     BlendMode blend, const P& paint, float grain) {
    fill_rows(canvas, accum, band, edges, blend, paint, grain);
}

}  // namespace detail

// Fills the area enclosed by `edges` (units). Every covered pixel asks the
// paint at its centre and blends with coverage = min(|winding area|, 1);
// slivers of COVERAGE_SLIVER or less are left alone.
template <FillPaint P>
void fill_edges(Canvas& canvas, std::span<const Edge> edges, BlendMode blend, const P& paint, float grain) {
    std::vector<float>& held = detail::CanvasScratch::accum(canvas);
    std::vector<float> accum = std::move(held);
    detail::fill_rows(canvas, accum, whole_rows(canvas.height), edges, blend, paint, grain);
    held = std::move(accum);
}

// The closing edges of every ring of at least 3 points, in ring order: the
// edges a fill of the rings is made of.
std::vector<Edge> ring_edges(std::span<const std::vector<Point>> rings);

// Fills rings of points (units), each closed implicitly; rings of fewer than
// 3 points are ignored. All rings are one fill, so they combine by winding.
template <FillPaint P>
void fill_rings(Canvas& canvas, std::span<const std::vector<Point>> rings, BlendMode blend, const P& paint,
                float grain) {
    const std::vector<Edge> edges = ring_edges(rings);
    fill_edges(canvas, edges, blend, paint, grain);
}

}  // namespace quorbel::render
