// Encodes a print-size export (6144 x 4915 RGB) of artwork-like content and
// compares it with a plain single-threaded zlib level-1 deflate of the same
// raw bytes, measured in the same run.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/hash.h"
#include "render/png.h"

namespace {

// Builds one synthetic RGB image in memory, then times encode_png on it RUNS times and keeps the
// fastest run, while zlib's compress2 gets a single timed pass over the same bytes. The image and
// the text entries are ready before a clock starts, so generating them costs the results nothing.
// Missing the time target changes only a printed word; the exit status is non-zero just when one
// of the two encoders reports failure.
constexpr std::uint32_t WIDTH = 6144;
constexpr std::uint32_t HEIGHT = 4915;
constexpr double TARGET_SECONDS = 0.35;
constexpr int RUNS = 5;

// Smooth two-axis colour fields with per-pixel grain, crossed by a few
// hundred soft-edged strokes: what a dithered artwork looks like to deflate.
std::vector<std::uint8_t> artwork_like_image() {
    // About 90.6 million floats, some 362 MB. Working in float lets hundreds of overlapping
    // strokes blend without rounding to 8 bits at each step.
    std::vector<float> img(std::size_t{WIDTH} * HEIGHT * 3);
    for (std::uint32_t y = 0; y < HEIGHT; ++y) {
        const double v = y / double(HEIGHT);
        for (std::uint32_t x = 0; x < WIDTH; ++x) {
            const double u = x / double(WIDTH);
            float* p = &img[(std::size_t{y} * WIDTH + x) * 3];
            // The offsets and amplitudes keep the channels inside 0..1: red spans 0.10 to 0.80,
            // green 0.10 to 0.60 and blue 0.25 to 0.85.
            p[0] = static_cast<float>(0.45 + 0.35 * std::sin(3.1 * u + 1.7 * v));
            p[1] = static_cast<float>(0.35 + 0.25 * std::cos(2.3 * v - 1.1 * u));
            p[2] = static_cast<float>(0.55 + 0.3 * std::sin(1.3 * u * v + 0.4));
        }
    }
    // A fixed seed gives the same strokes in each run of the program, so compressed sizes can be
    // compared between runs.
    std::uint64_t rng = 0x5EED;
    const auto next_unit = [&rng] {
        rng = quorbel::splitmix64(rng);
        // The top 53 bits, as many as a double holds exactly, scaled by 2^-53 give a value from 0
        // up to but not including 1.
        return static_cast<double>(rng >> 11) * 0x1.0p-53;
    };
    for (int s = 0; s < 400; ++s) {
        // A gently curving stroke as a run of soft discs.
        double x = next_unit() * WIDTH, y = next_unit() * HEIGHT;
        double angle = next_unit() * 6.283;
        const double radius = 2.0 + next_unit() * 14.0;
        const float colour[3] = {static_cast<float>(next_unit()), static_cast<float>(next_unit()),
                                 static_cast<float>(next_unit())};
        const int steps = 200 + static_cast<int>(next_unit() * 1200);
        for (int k = 0; k < steps; ++k) {
            // The heading turns by at most 0.025 radians a step, and the centre moves half a
            // radius, so successive discs overlap into a continuous line.
            angle += (next_unit() - 0.5) * 0.05;
            x += std::cos(angle) * radius * 0.5;
            y += std::sin(angle) * radius * 0.5;
            // A stroke may wander off the image. With x = -50 and radius 10, x0 is 0 and x1 is
            // -40, so the loop runs zero times. The bounds must stay signed for that to work.
            const int x0 = std::max(0, static_cast<int>(x - radius));
            const int x1 = std::min(static_cast<int>(WIDTH) - 1, static_cast<int>(x + radius));
            const int y0 = std::max(0, static_cast<int>(y - radius));
            const int y1 = std::min(static_cast<int>(HEIGHT) - 1, static_cast<int>(y + radius));
            for (int py = y0; py <= y1; ++py) {
                for (int px = x0; px <= x1; ++px) {
                    const double d = std::hypot(px + 0.5 - x, py + 0.5 - y);
                    // Opacity is 0.35 up to one pixel inside the rim and falls linearly to 0 at
                    // the rim: radius 10 and distance 9.6 give 0.4 * 0.35 = 0.14.
                    const float a = static_cast<float>(std::clamp(radius - d, 0.0, 1.0) * 0.35);
                    float* p = &img[(static_cast<std::size_t>(py) * WIDTH + static_cast<std::size_t>(px)) * 3];
                    for (int c = 0; c < 3; ++c) p[c] += a * (colour[c] - p[c]);
                }
            }
        }
    }
    std::vector<std::uint8_t> rgb(img.size());
    for (std::size_t i = 0; i < img.size(); ++i) {
        // Hashing the sample's index gives each channel of each pixel its own repeatable noise,
        // within 0.01 either way, or about 2.5 of the 255 levels.
        const double grain = (static_cast<double>(quorbel::splitmix64(i) >> 11) * 0x1.0p-53 - 0.5) * 0.02;
        // Adding 0.5 makes the truncating cast round to nearest. The clamp has to come first,
        // because converting an out-of-range double to uint8_t is undefined.
        rgb[i] = static_cast<std::uint8_t>(std::clamp((img[i] + grain) * 255.0 + 0.5, 0.0, 255.0));
    }
    return rgb;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::size_t zlib_level1_size(const std::vector<std::uint8_t>& raw) {
    // compressBound is zlib's worst-case size, so compress2 cannot run out of room. len goes in as
    // the buffer's capacity and comes back as the number of bytes written.
    std::vector<std::uint8_t> out(compressBound(static_cast<uLong>(raw.size())));
    uLongf len = static_cast<uLongf>(out.size());
    if (compress2(out.data(), &len, raw.data(), static_cast<uLong>(raw.size()), 1) != Z_OK) {
        std::fprintf(stderr, "zlib refused the image\n");
        std::exit(1);
    }
    return len;
}

}  // namespace

int main() {
    const std::vector<std::uint8_t> rgb = artwork_like_image();
    const std::vector<quorbel::render::PngText> texts = {{"Title", "bench — quorbel 1.0.2"},
                                                         {"Software", "quorbel 1.0.2"}};

    double best = 1e9;
    std::size_t png_size = 0;
    for (int r = 0; r < RUNS; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        const auto png = quorbel::render::encode_png(rgb, WIDTH, HEIGHT, texts);
        // The clock is read before the result is checked, so error handling stays outside the
        // measured span.
        const double t = seconds_since(t0);
        if (!png) {
            std::fprintf(stderr, "encode_png: %s\n", png.error().c_str());
            return 1;
        }
        best = std::min(best, t);
        png_size = png->size();
    }

    const auto z0 = std::chrono::steady_clock::now();
    const std::size_t zlib_size = zlib_level1_size(rgb);
    const double zlib_time = seconds_since(z0);

    std::printf("encode_png %ux%u RGB (%zu raw bytes), best of %d\n", WIDTH, HEIGHT, rgb.size(), RUNS);
    std::printf("  time  %.3f s  (target %.2f s: %s)\n", best, TARGET_SECONDS,
                best <= TARGET_SECONDS ? "met" : "missed");
    std::printf("  size  %zu bytes (%.1f%% of raw)\n", png_size, 100.0 * double(png_size) / double(rgb.size()));
    std::printf("zlib level 1, one thread, raw bytes\n");
    std::printf("  time  %.3f s\n", zlib_time);
    std::printf("  size  %zu bytes (%.1f%% of raw)\n", zlib_size, 100.0 * double(zlib_size) / double(rgb.size()));
    std::printf("ratio encode_png / zlib: time %.3f, size %.3f\n", best / zlib_time,
                double(png_size) / double(zlib_size));
    return 0;
}
