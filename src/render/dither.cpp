/*
 * Turns the float canvas into packed 8-bit RGB, adding noise before rounding so that smooth
 * gradients do not band. Rows are converted in parallel, each writing its own slice of the output.
 * A pixel's noise is hashed from its position and the seed alone, so the bytes do not depend on
 * how the rows are split among threads.
 */
#include "render/dither.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "common/hash.h"
#include "render/position_hash.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorbel::render {

namespace {

// The top 53 bits fit a double exactly and give [0, 1); narrowing to float can round the largest
// up to 1.
float unit(std::uint64_t z) { return static_cast<float>(static_cast<double>(z >> 11) * 0x1.0p-53); }

#if defined(__SSE2__)
// The three channels at once, lane by lane the same operations as below:
// max/min in the operand order that sends not-a-number to 0.
void quantise_pixel(const Rgb& p, float noise, float tri, std::uint8_t* out) {
    __m128 q = _mm_set_ps(0.0f, p.b, p.g, p.r);
    q = _mm_add_ps(_mm_add_ps(q, _mm_set1_ps(noise)), _mm_set1_ps(tri));
    q = _mm_min_ps(_mm_max_ps(q, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    // Half a step added before the truncating conversion rounds to nearest: 0.5 gives 128, while 1
    // gives 255.5, capped to 255.
    q = _mm_add_ps(_mm_mul_ps(q, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f));
    q = _mm_min_ps(q, _mm_set1_ps(255.0f));
    alignas(16) std::int32_t v[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(v), _mm_cvttps_epi32(q));
    out[0] = static_cast<std::uint8_t>(v[0]);
    out[1] = static_cast<std::uint8_t>(v[1]);
    out[2] = static_cast<std::uint8_t>(v[2]);
}
#else
std::uint8_t quantise(float c, float noise, float tri) {
    float q = (c + noise) + tri;
    q = q > 0.0f ? q : 0.0f;  // not-a-number ends as 0
    q = q < 1.0f ? q : 1.0f;
    q = q * 255.0f + 0.5f;
    q = q < 255.0f ? q : 255.0f;
    return static_cast<std::uint8_t>(q);
}

void quantise_pixel(const Rgb& p, float noise, float tri, std::uint8_t* out) {
    out[0] = quantise(p.r, noise, tri);
    out[1] = quantise(p.g, noise, tri);
    out[2] = quantise(p.b, noise, tri);
}
#endif

}  // namespace

Rgb8Bytes to_rgb8(const Canvas& canvas, float amplitude, std::uint64_t seed) {
    constexpr std::uint64_t G = POSITION_X_MULTIPLIER;
    constexpr std::uint64_t C2 = POSITION_Y_MULTIPLIER;
    if (canvas.width == 0) fatal("8-bit conversion of a canvas of width 0");
    Rgb8Bytes out(canvas.pixels.size() * 3);
    tbb::parallel_for(tbb::blocked_range<std::uint64_t>(0, canvas.height),
                      [&](const tbb::blocked_range<std::uint64_t>& rows) {
                          for (std::uint64_t y = rows.begin(); y != rows.end(); ++y) {
                              const Rgb* src = canvas.pixels.data() + y * canvas.width;
                              std::uint8_t* dst = out.data() + y * canvas.width * 3;
                              const std::uint64_t hy = (y * C2) ^ seed;
                              for (std::uint64_t x = 0; x < canvas.width; ++x) {
                                  // One draw serves all three channels, so they shift together.
                                  const std::uint64_t u = splitmix64((x * G) ^ hy);
                                  const std::uint64_t v = splitmix64(u ^ 0xD17EULL);
                                  const std::uint64_t w = splitmix64(u);
                                  const float noise = (unit(u) - 0.5f) * amplitude;
                                  // Two uniform values sum to a triangular distribution, centred
                                  // by the -1 and at most one 8-bit step either way: 0.75 and 0.5
                                  // give 0.25 / 255, a quarter step.
                                  const float tri = ((unit(v) + unit(w)) - 1.0f) / 255.0f;
                                  quantise_pixel(src[x], noise, tri, dst + 3 * x);
                              }
                          }
                      });
    return out;
}

}  // namespace quorbel::render
