#include "render/stroke_kernel.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUORBEL_STROKE_AVX2 1
#include <immintrin.h>
#endif

namespace quorbel::render::detail {

namespace {

// clamp(v, 0, 1) in the operand order of the min/max instructions, so that
// it compiles without branches and the vector form selects alike. A
// not-a-number becomes 0; it only arises from coordinates that are not
// finite, which measure as uncovered either way.
inline double clamp01(double v) {
    const double lo = v > 0.0 ? v : 0.0;
    return lo < 1.0 ? lo : 1.0;
}

inline double measure(const RowMeasure& m, double cx) {
    const double t = clamp01(((cx - m.p0x) * m.dx + m.ey_dy) * m.inv);
    const double qx = m.p0x + t * m.dx - cx;
    const double qy = m.p0y + t * m.dy - m.cy;
    const double dist = std::sqrt(qx * qx + qy * qy);
    return clamp01(m.r0 + t * m.dr + 0.5 - dist);
}

// The best coverage any segment gave; a non-positive value never enters.
// Returns whether this was the entry's first coverage.
inline bool keep(float& entry, float c) {
    const float e = entry;
    entry = e < c ? c : e;
    return (c > 0.0f) & (e == 0.0f);
}

// Appends the indices of the four lanes whose bit is set in `fresh`, in lane
// order. Every lane is written and only the kept ones advance, so the
// outline costs no mispredicted branch; `found` needs room for 4 entries past
// the last kept one.
inline std::size_t append_fresh(std::uint32_t* found, std::size_t n, std::uint64_t index, unsigned fresh) {
    for (unsigned k = 0; k < 4; ++k) {
        found[n] = static_cast<std::uint32_t>(index + k);
        n += (fresh >> k) & 1u;
    }
    return n;
}

}  // namespace

std::size_t measure_run_portable(const RowMeasure& m, std::int64_t from, std::int64_t to, float* cov,
                                 std::uint64_t first_index, std::uint32_t* found) {
    std::size_t n = 0;
    for (std::int64_t x = from; x <= to; ++x) {
        const auto k = static_cast<std::uint64_t>(x - from);
        const float c = static_cast<float>(measure(m, static_cast<double>(x) + 0.5));
        // Written unconditionally and kept only when new, so the loop has no
        // branch on the outline.
        found[n] = static_cast<std::uint32_t>(first_index + k);
        n += static_cast<std::size_t>(keep(cov[k], c));
    }
    return n;
}

std::size_t cover_run(std::int64_t count, float* cov, std::uint64_t first_index, std::uint32_t* found) {
    std::size_t n = 0;
    std::int64_t i = 0;
#if defined(__SSE2__)
    // Most of a wide stroke's inside was covered by its previous segment
    // already: four entries at a time, with the fresh ones picked out by a
    // mask.
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 zero = _mm_setzero_ps();
    for (; i + 4 <= count; i += 4) {
        const __m128 e = _mm_loadu_ps(cov + i);
        _mm_storeu_ps(cov + i, _mm_max_ps(one, e));  // 1 > e ? 1 : e, as keep() selects
        const auto fresh = static_cast<unsigned>(_mm_movemask_ps(_mm_cmpeq_ps(e, zero)));
        const std::uint64_t index = first_index + static_cast<std::uint64_t>(i);
        n = append_fresh(found, n, index, fresh);
    }
#endif
    for (; i < count; ++i) {
        const auto k = static_cast<std::uint64_t>(i);
        found[n] = static_cast<std::uint32_t>(first_index + k);
        n += static_cast<std::size_t>(keep(cov[k], 1.0f));
    }
    return n;
}

#if defined(QUORBEL_STROKE_AVX2)

namespace {

// max/min pick their second operand unless the first is strictly greater
// (smaller), exactly the selections of clamp01.
__attribute__((target("avx2"))) inline __m256d clamp01_x4(__m256d v) {
    const __m256d lo = _mm256_max_pd(v, _mm256_setzero_pd());
    return _mm256_min_pd(lo, _mm256_set1_pd(1.0));
}

__attribute__((target("avx2"))) std::size_t measure_run_x4(const RowMeasure& m, std::int64_t from, std::int64_t to,
                                                           float* cov, std::uint64_t first_index,
                                                           std::uint32_t* found) {
    const __m256d p0x = _mm256_set1_pd(m.p0x);
    const __m256d p0y = _mm256_set1_pd(m.p0y);
    const __m256d dx = _mm256_set1_pd(m.dx);
    const __m256d dy = _mm256_set1_pd(m.dy);
    const __m256d inv = _mm256_set1_pd(m.inv);
    const __m256d r0 = _mm256_set1_pd(m.r0);
    const __m256d dr = _mm256_set1_pd(m.dr);
    const __m256d cy = _mm256_set1_pd(m.cy);
    const __m256d ey_dy = _mm256_set1_pd(m.ey_dy);
    const __m256d half = _mm256_set1_pd(0.5);
    const __m128 zero = _mm_setzero_ps();
    std::size_t n = 0;
    std::int64_t x = from;
    // Centres are exact in f64 (x is far below 2^52), so stepping them by 4
    // gives the same values as converting each column.
    __m256d cx = _mm256_add_pd(_mm256_set_pd(static_cast<double>(x + 3), static_cast<double>(x + 2),
                                             static_cast<double>(x + 1), static_cast<double>(x)),
                               half);
    const __m128i lane = _mm_set_epi32(3, 2, 1, 0);
    for (; x <= to; x += 4) {
        const __m256d t =
            clamp01_x4(_mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(cx, p0x), dx), ey_dy), inv));
        const __m256d qx = _mm256_sub_pd(_mm256_add_pd(p0x, _mm256_mul_pd(t, dx)), cx);
        const __m256d qy = _mm256_sub_pd(_mm256_add_pd(p0y, _mm256_mul_pd(t, dy)), cy);
        const __m256d dist = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(qx, qx), _mm256_mul_pd(qy, qy)));
        const __m256d c64 =
            clamp01_x4(_mm256_sub_pd(_mm256_add_pd(_mm256_add_pd(r0, _mm256_mul_pd(t, dr)), half), dist));
        const __m128 c = _mm256_cvtpd_ps(c64);
        // The last group may pass the run's end: its lanes beyond are
        // measured but neither read nor written.
        const int left = static_cast<int>(std::min<std::int64_t>(to - x, 3));
        const __m128i live = _mm_cmpgt_epi32(_mm_set1_epi32(left + 1), lane);
        float* entry = cov + (x - from);
        const __m128 e = _mm_maskload_ps(entry, live);
        // maxps(c, e) = c > e ? c : e, the selection of keep().
        _mm_maskstore_ps(entry, live, _mm_max_ps(c, e));
        const auto fresh = static_cast<unsigned>(_mm_movemask_ps(
            _mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(c, zero), _mm_cmpeq_ps(e, zero)), _mm_castsi128_ps(live))));
        const std::uint64_t index = first_index + static_cast<std::uint64_t>(x - from);
        n = append_fresh(found, n, index, fresh);
        cx = _mm256_add_pd(cx, _mm256_set1_pd(4.0));
    }
    return n;
}

}  // namespace

MeasureRunFn measure_run_avx2() {
    __builtin_cpu_init();  // may run before the runtime's own initialisation
    return __builtin_cpu_supports("avx2") ? measure_run_x4 : nullptr;
}

#else

MeasureRunFn measure_run_avx2() { return nullptr; }

#endif

MeasureRunFn measure_run_best() {
    static const MeasureRunFn best = [] {
        const MeasureRunFn avx2 = measure_run_avx2();
        return avx2 != nullptr ? avx2 : measure_run_portable;
    }();
    return best;
}

}  // namespace quorbel::render::detail
