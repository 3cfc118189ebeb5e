#include "render/stroke.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/saturate.h"
#include "render/stroke_kernel.h"

namespace quorbel::render::detail {

namespace {

// An open interval of pixel-centre x coordinates; empty when !(lo < hi).
struct Interval {
    double lo = 0.0;
    double hi = 0.0;
};

Interval hull(Interval a, Interval b) {
    if (!(a.lo < a.hi)) return b;
    if (!(b.lo < b.hi)) return a;
    return {std::min(a.lo, b.lo), std::max(a.hi, b.hi)};
}

// Where the row at height cy crosses the disc of radius rho around c.
Interval disc_interval(Point c, double rho, double cy) {
    const double ey = cy - c.y;
    const double sq = rho * rho - ey * ey;
    if (!(sq > 0.0)) return {};
    const double half = std::sqrt(sq);
    return {c.x - half, c.x + half};
}

// Columns of one row: those measured, and within them those certainly
// covered fully (empty when in_first > in_last).
struct RowSpan {
    std::int64_t first = 0;
    std::int64_t last = -1;
    std::int64_t in_first = 0;
    std::int64_t in_last = -1;
};

// A capsule being gathered: the segment in pixels, its end radii and the
// bounds that decide which pixels are worth measuring.
class Capsule {
public:
    Capsule(Point p0, Point p1, double r0, double r1, std::int64_t bx0, std::int64_t bx1)
        : p0_(p0), p1_(p1), bx0_(bx0), bx1_(bx1) {
        dx_ = p1.x - p0.x;
        dy_ = p1.y - p0.y;
        l2_ = dx_ * dx_ + dy_ * dy_;
        inv_ = l2_ > 1e-12 ? 1.0 / l2_ : 0.0;
        // Only centres closer than `reach` to the segment get coverage; those
        // closer than `rho` get exactly 1, whatever the rounding. Both are
        // kept apart from the true boundary by a margin far above the
        // rounding of the coordinates, so the spans skip or shortcut only
        // pixels whose measured coverage is certain.
        const double magnitude = std::max({std::abs(p0.x), std::abs(p0.y), std::abs(p1.x), std::abs(p1.y), r0, r1});
        margin_ = 1e-3 + 1e-9 * magnitude;
        reach_ = std::max(r0, r1) + 0.5 + margin_;
        rho_ = std::min(r0, r1) - 0.5 - margin_;
        dot_ = !(inv_ > 0.0);
        len_ = std::sqrt(l2_);
        if (dy_ != 0.0) {
            run_ = dx_ / dy_;
            stretch_ = len_ / std::abs(dy_);
        }
        if (dx_ != 0.0) {
            rise_ = dy_ / dx_;
            l2_over_dx_ = l2_ / dx_;
        }
        finite_ = std::isfinite(magnitude) && std::isfinite(l2_);
    }

    RowSpan span(std::int64_t y) const {
        RowSpan out{bx0_, bx1_, 0, -1};
        if (!finite_) return out;  // measure the whole box row
        const double cy = static_cast<double>(y) + 0.5;
        const Interval outer = around(reach_, cy);
        if (!(outer.lo < outer.hi)) {
            out.last = out.first - 1;
            return out;
        }
        out.first = std::max(out.first, column_at_or_below(outer.lo));
        out.last = std::min(out.last, column_at_or_above(outer.hi));
        if (rho_ > 0.0) {
            const Interval inner = within(rho_, cy);
            if (inner.lo < inner.hi) {
                out.in_first = std::max(out.first, column_above(inner.lo));
                out.in_last = std::min(out.last, column_below(inner.hi));
            }
        }
        return out;
    }

private:
    // A cheap superset of the pixel centres of row cy closer than rho to
    // the segment: the row's crossing of the slab around its line (the box
    // bounds the ends).
    Interval around(double rho, double cy) const {
        if (dot_) return disc_interval(p0_, rho, cy);
        const double ey = cy - p0_.y;
        if (dy_ != 0.0) {
            const double xc = p0_.x + ey * run_;
            const double half = rho * stretch_;
            return {xc - half, xc + half};
        }
        if (std::abs(ey) < rho) return {-1e300, 1e300};
        return {};
    }

    // Exactly the pixel centres of row cy closer than rho to the segment
    // (up to rounding, which the margins absorb).
    Interval within(double rho, double cy) const {
        if (dot_) return disc_interval(p0_, rho, cy);
        Interval band;
        const double ey = cy - p0_.y;
        if (dy_ != 0.0) {
            const double xc = p0_.x + ey * run_;
            const double half = rho * stretch_;
            band = {xc - half, xc + half};
        } else if (std::abs(ey) < rho) {
            band = {-1e300, 1e300};
        }
        // Restrict the band to the part beside the segment (0 <= t <= 1).
        if (dx_ != 0.0) {
            const double a = p0_.x - ey * rise_;
            const double b = a + l2_over_dx_;
            band.lo = std::max(band.lo, std::min(a, b));
            band.hi = std::min(band.hi, std::max(a, b));
        } else {
            const double t = ey * dy_ * inv_;
            if (!(t >= 0.0 && t <= 1.0)) band = {};
        }
        return hull(hull(band, disc_interval(p0_, rho, cy)), disc_interval(p1_, rho, cy));
    }

    // Column bounds from centre coordinates, clamped into the box first so
    // the conversions stay in range.
    double clamp_to_box(double v) const {
        return std::clamp(v, static_cast<double>(bx0_) - 2.0, static_cast<double>(bx1_) + 2.0);
    }
    // The values are within the box, so truncation with a correction is a
    // floor (ceil) without a library call.
    std::int64_t column_at_or_below(double centre_x) const {
        const double v = clamp_to_box(centre_x - 0.5);
        const auto i = static_cast<std::int64_t>(v);
        return i - static_cast<std::int64_t>(v < static_cast<double>(i));
    }
    std::int64_t column_at_or_above(double centre_x) const {
        const double v = clamp_to_box(centre_x - 0.5);
        const auto i = static_cast<std::int64_t>(v);
        return i + static_cast<std::int64_t>(v > static_cast<double>(i));
    }
    std::int64_t column_above(double centre_x) const { return column_at_or_above(centre_x) + 1; }
    std::int64_t column_below(double centre_x) const { return column_at_or_below(centre_x) - 1; }

    Point p0_, p1_;
    std::int64_t bx0_, bx1_;
    double dx_ = 0, dy_ = 0, l2_ = 0, inv_ = 0, len_ = 0;
    double run_ = 0, stretch_ = 0, rise_ = 0, l2_over_dx_ = 0;  // per-row slopes of the bounds
    double margin_ = 0, reach_ = 0, rho_ = 0;
    bool dot_ = false;
    bool finite_ = false;
};

#if defined(__SSE2__)
// blend_pixel_as for the eight pixels from `first` on, with the gathered
// coverage of `entries` (which it clears) and no grain: four lanes at a
// time, a pixel whose effective coverage is not positive keeping its bits.
template <BlendMode M>
void blend_run8(Canvas& canvas, std::uint32_t first, float* entries, const ColourLanes& src, __m128 opacity) {
    if (std::uint64_t{first} + 8 > canvas.pixels.size()) [[unlikely]] {
        fatal("blend_pixel index outside the canvas");
    }
    float* dst = reinterpret_cast<float*>(canvas.pixels.data() + first);
    for (int half = 0; half < 2; ++half) {
        const __m128 a = _mm_mul_ps(_mm_loadu_ps(entries + 4 * half), opacity);
        _mm_storeu_ps(entries + 4 * half, _mm_setzero_ps());
        blend_quad<M>(dst + 12 * half, src, a, _mm_cmpgt_ps(a, _mm_setzero_ps()));
    }
}
#endif

}  // namespace

PixelBox capsule_box(const Canvas& canvas, Point p0, Point p1, double r0, double r1) {
    const double u = std::max(r0, r1) + 1.0;
    const std::int64_t last_col = static_cast<std::int64_t>(canvas.width) - 1;
    const std::int64_t last_row = static_cast<std::int64_t>(canvas.height) - 1;
    return {std::max<std::int64_t>(0, to_i64(std::floor(std::min(p0.x, p1.x) - u))),
            std::min(last_col, to_i64(std::ceil(std::max(p0.x, p1.x) + u))),
            std::max<std::int64_t>(0, to_i64(std::floor(std::min(p0.y, p1.y) - u))),
            std::min(last_row, to_i64(std::ceil(std::max(p0.y, p1.y) + u)))};
}

void gather_capsule(Canvas& canvas, GatherScratch scratch, const PixelBox& stroke_box, Point p0, Point p1, double r0,
                    double r1) {
    PixelBox box = capsule_box(canvas, p0, p1, r0, r1);
    box.y0 = std::max(box.y0, stroke_box.y0);
    box.y1 = std::min(box.y1, stroke_box.y1);
    if (box.empty()) return;

    const double dx = p1.x - p0.x;
    const double dy = p1.y - p0.y;
    const double l2 = dx * dx + dy * dy;
    const double inv = l2 > 1e-12 ? 1.0 / l2 : 0.0;
    const Capsule capsule(p0, p1, r0, r1, box.x0, box.x1);
    const MeasureRunFn measure_run = measure_run_best();

    const std::int64_t stride = stroke_box.x1 - stroke_box.x0 + 1;
    // Found indices collect in a buffer that is appended to `touched` only
    // when it could overflow and at the end: the loops write without a branch
    // per pixel and a short row costs no append of its own.
    constexpr std::int64_t CHUNK = 64;
    constexpr std::size_t BUFFER = 1024;
    std::uint32_t found[BUFFER];
    std::size_t held = 0;
    const auto make_room = [&] {
        if (held + CHUNK + 3 > BUFFER) {
            scratch.touched.insert(scratch.touched.end(), found, found + held);
            held = 0;
        }
    };
    for (std::int64_t y = box.y0; y <= box.y1; ++y) {
        const RowSpan sp = capsule.span(y);
        if (sp.first > sp.last) continue;
        const std::uint64_t row = static_cast<std::uint64_t>(y) * canvas.width;
        // Column x of this row keeps its coverage at entry row_entry + x.
        const std::int64_t row_entry = (y - stroke_box.y0) * stride - stroke_box.x0;
        float* coverage = scratch.coverage;
        // The pixels are blended only after the whole stroke is gathered:
        // asking for them now lets their fetch overlap the measuring.
        prefetch_pixels(canvas, row + static_cast<std::uint64_t>(sp.first),
                        static_cast<std::uint64_t>(sp.last - sp.first + 1));
        RowMeasure m;
        m.p0x = p0.x;
        m.p0y = p0.y;
        m.dx = dx;
        m.dy = dy;
        m.inv = inv;
        m.r0 = r0;
        m.dr = r1 - r0;
        m.cy = static_cast<double>(y) + 0.5;
        m.ey_dy = (m.cy - p0.y) * dy;
        const auto measure = [&](std::int64_t from, std::int64_t to) {
            for (std::int64_t x0 = from; x0 <= to; x0 += CHUNK) {
                const std::int64_t x1 = std::min(to, x0 + CHUNK - 1);
                make_room();
                held += measure_run(m, x0, x1, coverage + (row_entry + x0), row + static_cast<std::uint64_t>(x0),
                                    found + held);
            }
        };
        const auto cover = [&](std::int64_t from, std::int64_t to) {
            for (std::int64_t x0 = from; x0 <= to; x0 += CHUNK) {
                const std::int64_t x1 = std::min(to, x0 + CHUNK - 1);
                make_room();
                held += cover_run(x1 - x0 + 1, coverage + (row_entry + x0), row + static_cast<std::uint64_t>(x0),
                                  found + held);
            }
        };
        if (sp.in_first <= sp.in_last) {
            measure(sp.first, sp.in_first - 1);
            cover(sp.in_first, sp.in_last);
            measure(sp.in_last + 1, sp.last);
        } else {
            measure(sp.first, sp.last);
        }
    }
    scratch.touched.insert(scratch.touched.end(), found, found + held);
}

void blend_gathered(Canvas& canvas, GatherScratch scratch, const PixelBox& stroke_box, const Paint& paint) {
    const std::uint32_t* touched = scratch.touched.data();
    const std::size_t n = scratch.touched.size();
    // Maps a canvas index to its entry in the stroke's compact scratch. The
    // row comes from a product with the reciprocal of the width, which for
    // indices below 2^32 is off by at most one and is corrected.
    const std::uint64_t width = canvas.width;
    const std::uint64_t stride = static_cast<std::uint64_t>(stroke_box.x1 - stroke_box.x0 + 1);
    const std::uint64_t base =
        static_cast<std::uint64_t>(stroke_box.y0) * width + static_cast<std::uint64_t>(stroke_box.x0);
    const auto width_s = static_cast<std::int64_t>(width);
    const double inv_width = 1.0 / static_cast<double>(width_s);
    float* coverage = scratch.coverage;
    const auto entry_of = [=](std::uint32_t index) {
        const std::uint64_t rel = index - base;
        // Signed conversions: rel is below 2^32, and they are single instructions.
        const auto rel_s = static_cast<std::int64_t>(rel);
        auto q = static_cast<std::int64_t>(static_cast<double>(rel_s) * inv_width);
        const std::int64_t r = rel_s - q * width_s;
        q = q - static_cast<std::int64_t>(r < 0) + static_cast<std::int64_t>(r >= width_s);
        return coverage + (rel - static_cast<std::uint64_t>(q) * (width - stride));
    };
    with_blend_mode(paint.blend, [&](auto mode) {
        const Paint local = paint;
#if defined(__SSE2__)
        // A wide stroke finds most of its pixels in runs along rows. Eight
        // indices in a row whose entries lie side by side blend four lanes at
        // a time: they are distinct pixels, so taking them together changes
        // no bit. The grain varies per pixel and keeps the one-pixel form.
        const bool runs = !(local.grain > 0.0f);
        const ColourLanes src(local.rgb);
        const __m128 opacity = _mm_set1_ps(local.opacity);
        const __m128i step = _mm_setr_epi32(0, 1, 2, 3);
#endif
        // The pixels of a wide stroke no longer sit in the cache when its
        // blending starts; they are asked for a little ahead, in the order
        // the blending will take them.
        constexpr std::size_t AHEAD = 192;
        for (std::size_t i = 0; i < n;) {
            if (i + AHEAD < n) {
                __builtin_prefetch(canvas.pixels.data() + touched[i + AHEAD], 1);
            }
            const std::uint32_t index = touched[i];
#if defined(__SSE2__)
            // The last index of a run is checked first: outside runs (most
            // of a thin stroke) that one comparison is all it costs.
            if (runs && i + 8 <= n && index <= 0xFFFFFFFFu - 7 && touched[i + 7] == index + 7) {
                const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(touched + i));
                const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(touched + i + 4));
                const __m128i want = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(index)), step);
                const __m128i want_hi = _mm_add_epi32(want, _mm_set1_epi32(4));
                const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(lo, want), _mm_cmpeq_epi32(hi, want_hi));
                if (_mm_movemask_epi8(same) == 0xFFFF) {
                    float* entries = entry_of(index);
                    if (entry_of(index + 7) == entries + 7) {
                        blend_run8<mode()>(canvas, index, entries, src, opacity);
                        i += 8;
                        continue;
                    }
                }
            }
#endif
            float* entry = entry_of(index);
            const float c = *entry;
            *entry = 0.0f;
            blend_pixel_as<mode()>(canvas, index, local, c);
            ++i;
        }
    });
    scratch.touched.clear();
}

}  // namespace quorbel::render::detail
