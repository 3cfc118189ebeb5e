#pragma once
// The floating-point raster every artwork is painted on, and blend_pixel,
// the one operation through which drawing changes a pixel.
//
// Geometry conventions shared by every primitive: one unit is the canvas's
// shorter side (a pixel coordinate is a unit coordinate times `scale`), the
// origin is the top-left corner, y grows downward, and pixel (i, j) covers
// [i, i+1) x [j, j+1) with its centre at (i + 0.5, j + 0.5).
#include <cstdint>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/fatal.h"
#include "common/hash.h"
#include "render/position_hash.h"
#include "render/raster_buffer.h"
#include "render/rgb.h"

namespace quorbel::render {

enum class BlendMode : std::uint8_t { Normal = 0, Multiply = 1, Screen = 2, Add = 3 };

// How one primitive colours the pixels it covers.
struct Paint {
    Rgb rgb;
    float opacity = 1.0f;  // multiplies the coverage
    float grain = 0.0f;    // per-pixel thinning of the coverage; 0 = none
    BlendMode blend = BlendMode::Normal;
};

namespace detail {
struct CanvasScratch;
}

struct Canvas {
    // Creates a width x height canvas filled with `background`, rows filled
    // on the pool. Aborts when the pixel count cannot be addressed by the
    // stroke scratch's 32-bit indices (far beyond any size the program
    // paints).
    Canvas(std::uint64_t width, std::uint64_t height, Rgb background);

    RasterBuffer<Rgb> pixels;  // row-major, top row first
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    double scale = 0.0;          // min(width, height): pixels per unit
    std::uint64_t seed = 24301;  // grain noise seed of blend_pixel

    // Gives the drawing scratch's memory back once drawing is done (at
    // print size it is over a hundred megabytes); a stroke drawn afterwards
    // allocates it again.
    void release_scratch();

private:
    friend struct detail::CanvasScratch;

    // The scratch of the stroke and fill code, which alone touches it and
    // keeps it in these states between its calls, so that repeated shapes
    // reuse the memory.
    RasterBuffer<float> coverage_;        // a stroke's coverage per pixel: all 0
    std::vector<std::uint32_t> touched_;  // the pixels a stroke covered: empty, capacity kept
    std::vector<float> accum_;            // a fill's cells: contents undefined, capacity kept
};

namespace detail {

// The rasteriser's way into a canvas's scratch (strokes and fills); nothing
// outside it reaches the scratch.
struct CanvasScratch {
    // The stroke coverage of every pixel, all 0, allocated again after a
    // release.
    static float* clean_coverage(Canvas& canvas) {
        if (canvas.coverage_.size() != canvas.pixels.size()) canvas.coverage_.assign(canvas.pixels.size(), 0.0f);
        return canvas.coverage_.data();
    }
    static std::vector<std::uint32_t>& touched(Canvas& canvas) { return canvas.touched_; }
    static std::vector<float>& accum(Canvas& canvas) { return canvas.accum_; }

    // For checking the states the scratch is kept in.
    static const RasterBuffer<float>& coverage(const Canvas& canvas) { return canvas.coverage_; }
    static const std::vector<std::uint32_t>& touched(const Canvas& canvas) { return canvas.touched_; }
    static const std::vector<float>& accum(const Canvas& canvas) { return canvas.accum_; }
};

inline float unit_f32(std::uint64_t z) { return static_cast<float>(static_cast<double>(z >> 11) * 0x1.0p-53); }

// The grain's thinning factor input: 0.55 of a per-pixel noise plus 0.45 of
// one constant over each aligned 2 x 2 block, so the texture has a visible
// coarse component.
inline float grain_noise(const Canvas& canvas, std::uint64_t index) {
    constexpr std::uint64_t G = POSITION_X_MULTIPLIER;
    constexpr std::uint64_t C2 = POSITION_Y_MULTIPLIER;
    const std::uint64_t x = index % canvas.width;
    const std::uint64_t y = index / canvas.width;
    const float fine = unit_f32(splitmix64(canvas.seed ^ (x * G) ^ (y * C2)));
    const float coarse = unit_f32(splitmix64(canvas.seed ^ ((x >> 1) * G) ^ ((y >> 1) * C2) ^ 0xA5A5ULL));
    return 0.55f * fine + 0.45f * coarse;
}

// Asks the cache for `count` pixels from `index` on, ahead of blending them.
inline void prefetch_pixels(const Canvas& canvas, std::uint64_t index, std::uint64_t count) {
    const char* first = reinterpret_cast<const char*>(canvas.pixels.data() + index);
    const char* last = reinterpret_cast<const char*>(canvas.pixels.data() + index + count);
    for (const char* p = first; p < last; p += 64) __builtin_prefetch(p, 1);
}

#if defined(__SSE2__)
// The channel formula of blend_pixel_as over four lanes (any mix of channels
// and pixels): the same operations in the same order, nothing fused, so each
// lane has the bits of the one-pixel form. The caller leaves the pixels whose
// effective coverage is not positive alone.
template <BlendMode M>
[[gnu::always_inline]] inline __m128 blend_lanes(__m128 d, __m128 s, __m128 a) {
    const __m128 one = _mm_set1_ps(1.0f);
    if constexpr (M == BlendMode::Normal) {
        return _mm_add_ps(d, _mm_mul_ps(a, _mm_sub_ps(s, d)));
    } else if constexpr (M == BlendMode::Multiply) {
        return _mm_add_ps(d, _mm_mul_ps(a, _mm_sub_ps(_mm_mul_ps(s, d), d)));
    } else if constexpr (M == BlendMode::Screen) {
        const __m128 screen = _mm_sub_ps(one, _mm_mul_ps(_mm_sub_ps(one, s), _mm_sub_ps(one, d)));
        return _mm_add_ps(d, _mm_mul_ps(a, _mm_sub_ps(screen, d)));
    } else {
        // minps(v, 1) = v < 1 ? v : 1: a sum that is not a number caps too.
        return _mm_min_ps(_mm_add_ps(d, _mm_mul_ps(a, s)), one);
    }
}

// A colour's channels as lanes of packed pixels: they repeat with period 3,
// so three vectors cover every group of four pixels.
struct ColourLanes {
    __m128 v[3];

    explicit ColourLanes(const Rgb& s)
        : v{_mm_setr_ps(s.r, s.g, s.b, s.r), _mm_setr_ps(s.g, s.b, s.r, s.g), _mm_setr_ps(s.b, s.r, s.g, s.b)} {}
};

static_assert(sizeof(Rgb) == 3 * sizeof(float), "pixels are packed channel triples");

// Blends four packed pixels at `dst` with per-pixel effective coverages `a`
// (lane k for pixel k); a pixel whose lane of `live` is clear keeps its bits.
template <BlendMode M>
[[gnu::always_inline]] inline void blend_quad(float* dst, const ColourLanes& src, __m128 a, __m128 live) {
    const auto group = [](float* p, __m128 s, __m128 ak, __m128 lk) {
        const __m128 d = _mm_loadu_ps(p);
        _mm_storeu_ps(p, _mm_or_ps(_mm_and_ps(lk, blend_lanes<M>(d, s, ak)), _mm_andnot_ps(lk, d)));
    };
    // Four pixels are twelve channels: each pixel's lane spread over its three.
    group(dst, src.v[0], _mm_shuffle_ps(a, a, _MM_SHUFFLE(1, 0, 0, 0)),
          _mm_shuffle_ps(live, live, _MM_SHUFFLE(1, 0, 0, 0)));
    group(dst + 4, src.v[1], _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 2, 1, 1)),
          _mm_shuffle_ps(live, live, _MM_SHUFFLE(2, 2, 1, 1)));
    group(dst + 8, src.v[2], _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 3, 3, 2)),
          _mm_shuffle_ps(live, live, _MM_SHUFFLE(3, 3, 3, 2)));
}
#endif

}  // namespace detail

// blend_pixel for one blend mode known at compile time, so that a primitive
// can choose the mode once per shape rather than once per pixel.
template <BlendMode M>
[[gnu::always_inline]] inline void blend_pixel_as(Canvas& canvas, std::uint64_t index, const Paint& paint,
                                                  float coverage) {
    if (index >= canvas.pixels.size()) [[unlikely]] {
        fatal("blend_pixel index outside the canvas");
    }
    float a = coverage * paint.opacity;
    if (paint.grain > 0.0f) a = a * (1.0f - paint.grain * detail::grain_noise(canvas, index));
    // Written so that a coverage, opacity or grain that is not a number
    // leaves the pixel alone too, instead of turning it into one.
    if (!(a > 0.0f)) return;

    Rgb& d = canvas.pixels[index];
    const Rgb& s = paint.rgb;
    if constexpr (M == BlendMode::Normal) {
        d.r = d.r + a * (s.r - d.r);
        d.g = d.g + a * (s.g - d.g);
        d.b = d.b + a * (s.b - d.b);
    } else if constexpr (M == BlendMode::Multiply) {
        d.r = d.r + a * (s.r * d.r - d.r);
        d.g = d.g + a * (s.g * d.g - d.g);
        d.b = d.b + a * (s.b * d.b - d.b);
    } else if constexpr (M == BlendMode::Screen) {
        d.r = d.r + a * ((1.0f - (1.0f - s.r) * (1.0f - d.r)) - d.r);
        d.g = d.g + a * ((1.0f - (1.0f - s.g) * (1.0f - d.g)) - d.g);
        d.b = d.b + a * ((1.0f - (1.0f - s.b) * (1.0f - d.b)) - d.b);
    } else {
        // Capped at 1; written so that a sum that is not a number caps too.
        const auto add = [a](float dv, float sv) {
            const float v = dv + a * sv;
            return v <= 1.0f ? v : 1.0f;
        };
        d.r = add(d.r, s.r);
        d.g = add(d.g, s.g);
        d.b = add(d.b, s.b);
    }
}

// Calls `fn` with the blend mode as a compile-time constant
// (std::integral_constant), for loops that blend many pixels in one mode.
template <class F>
[[gnu::always_inline]] inline void with_blend_mode(BlendMode mode, F&& fn) {
    switch (mode) {
        case BlendMode::Normal: fn(std::integral_constant<BlendMode, BlendMode::Normal>{}); return;
        case BlendMode::Multiply: fn(std::integral_constant<BlendMode, BlendMode::Multiply>{}); return;
        case BlendMode::Screen: fn(std::integral_constant<BlendMode, BlendMode::Screen>{}); return;
        case BlendMode::Add: fn(std::integral_constant<BlendMode, BlendMode::Add>{}); return;
    }
    fatal("unknown blend mode");
}

// Blends `paint` into the pixel at `index` (= j x width + i) with the given
// coverage. The grain only thins the coverage, so it never adds colour; a
// pixel whose effective coverage is not positive is left bit-for-bit alone.
inline void blend_pixel(Canvas& canvas, std::uint64_t index, const Paint& paint, float coverage) {
    with_blend_mode(paint.blend, [&](auto mode) { blend_pixel_as<mode()>(canvas, index, paint, coverage); });
}

}  // namespace quorbel::render
