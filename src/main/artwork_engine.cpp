#include "main/artwork_engine.h"

#include <cmath>

#include "art/palette.h"
#include "render/dither.h"
#include "render/png.h"

// Stand-in until the art library's renderer lands: a plain gradient of the
// genome's seed, and the Oklch conversion without gamut mapping.
namespace quorbel::art {

Rgb oklch_to_rgb(double L, double C, double h_degrees) {
    const double a = C * std::cos(h_degrees * 3.141592653589793 / 180.0);
    const double b = C * std::sin(h_degrees * 3.141592653589793 / 180.0);
    const double l_ = L + 0.3963377774 * a + 0.2158037573 * b;
    const double m_ = L - 0.1055613458 * a - 0.0638541728 * b;
    const double s_ = L - 0.0894841775 * a - 1.2914855480 * b;
    const double l = l_ * l_ * l_, m = m_ * m_ * m_, s = s_ * s_ * s_;
    const auto encode = [](double v) {
        v = std::fmin(std::fmax(v, 0.0), 1.0);
        return static_cast<float>(v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055);
    };
    return {encode(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s),
            encode(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s),
            encode(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s)};
}

}  // namespace quorbel::art

namespace quorbel::main {

ArtworkEngine art_library_engine() {
    return {
        [](const analysis::Genome& genome, art::RenderSettings settings, std::uint64_t long_side,
           const std::atomic<bool>& cancel, const std::function<void(float)>& progress) -> std::optional<render::Canvas> {
            const art::CanvasSize size = art::canvas_size(settings.aspect, long_side);
            const double hue = static_cast<double>(genome.digest_seed % 360);
            render::Canvas canvas(size.width, size.height, art::oklch_to_rgb(0.3, 0.05, hue));
            for (std::uint64_t y = 0; y < size.height; ++y) {
                const render::Rgb row = art::oklch_to_rgb(0.3 + 0.5 * static_cast<double>(y) / static_cast<double>(size.height), 0.12, hue);
                for (std::uint64_t x = 0; x < size.width; ++x) canvas.pixels[y * size.width + x] = row;
                if (y % 64 == 0) progress(static_cast<float>(y) / static_cast<float>(size.height));
            }
            if (cancel.load()) return std::nullopt;
            progress(1.0f);
            return canvas;
        },
        [](const render::Canvas& canvas, const analysis::Genome& genome,
           art::RenderSettings) -> std::expected<std::vector<std::uint8_t>, std::string> {
            const render::Rgb8Bytes rgb = render::to_rgb8(canvas, 0.018f, genome.digest_seed ^ 0x6a41);
            return render::encode_png(rgb, static_cast<std::uint32_t>(canvas.width),
                                      static_cast<std::uint32_t>(canvas.height), {});
        },
    };
}

}  // namespace quorbel::main
