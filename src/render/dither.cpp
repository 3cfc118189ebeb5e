#include "render/dither.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "common/hash.h"

namespace quorbel::render {

namespace {

float unit(std::uint64_t z) { return static_cast<float>(static_cast<double>(z >> 11) * 0x1.0p-53); }

std::uint8_t quantise(float c, float noise, float tri) {
    float q = (c + noise) + tri;
    q = q > 0.0f ? q : 0.0f;  // not-a-number ends as 0
    q = q < 1.0f ? q : 1.0f;
    q = q * 255.0f + 0.5f;
    q = q < 255.0f ? q : 255.0f;
    return static_cast<std::uint8_t>(q);
}

}  // namespace

Rgb8Bytes to_rgb8(const Canvas& canvas, float amplitude, std::uint64_t seed) {
    constexpr std::uint64_t G = 0x9E3779B97F4A7C15ULL;
    constexpr std::uint64_t C2 = 0xC2B2AE3D27D4EB4FULL;
    if (canvas.width == 0) fatal_canvas_error("8-bit conversion of a canvas of width 0");
    Rgb8Bytes out(canvas.pixels.size() * 3);
    tbb::parallel_for(tbb::blocked_range<std::uint64_t>(0, canvas.height),
                      [&](const tbb::blocked_range<std::uint64_t>& rows) {
        for (std::uint64_t y = rows.begin(); y != rows.end(); ++y) {
            const Rgb* src = canvas.pixels.data() + y * canvas.width;
            std::uint8_t* dst = out.data() + y * canvas.width * 3;
            const std::uint64_t hy = (y * C2) ^ seed;
            for (std::uint64_t x = 0; x < canvas.width; ++x) {
                const std::uint64_t u = splitmix64((x * G) ^ hy);
                const std::uint64_t v = splitmix64(u ^ 0xD17EULL);
                const std::uint64_t w = splitmix64(u);
                const float noise = (unit(u) - 0.5f) * amplitude;
                const float tri = ((unit(v) + unit(w)) - 1.0f) / 255.0f;
                const Rgb& p = src[x];
                dst[3 * x] = quantise(p.r, noise, tri);
                dst[3 * x + 1] = quantise(p.g, noise, tri);
                dst[3 * x + 2] = quantise(p.b, noise, tri);
            }
        }
    });
    return out;
}

}  // namespace quorbel::render
