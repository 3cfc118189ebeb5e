/*
 * Turns a finished canvas into PNG bytes and formats numbers as text. artwork_rgb8 makes the 8-bit
 * pixels, and encode_artwork_rgb8 joins them with the texts from artwork_png_texts and hands both
 * to the PNG writer; encode_artwork_png runs the two steps in a row. The number formatters stand
 * apart from that path, and nothing here keeps state between calls.
 */
#include "art/export.h"

#include <fmt/format.h>

#include <array>

#include "art/auto_style.h"

namespace quorbel::art {

render::Rgb8Bytes artwork_rgb8(const render::Canvas& canvas, const analysis::Genome& genome) {
    // The seed depends on the genome alone, so repeated calls for one input pass the same seed.
    return render::to_rgb8(canvas, 0.018f, genome.digest_seed ^ 0x6A41);
}

std::array<render::PngText, 5> artwork_png_texts(const analysis::Genome& genome, RenderSettings settings) {
    const std::string_view style = style_identifier(resolve_style(genome, settings.style));
    std::string hex;
    analysis::append_hex(genome.sha256, hex);
    // The palette is named as it was set, so "auto" records that it followed
    // the data; the style is always the one that was painted.
    return {{
        {"Title", fmt::format("{} \u2014 quorbel {}", analysis::display_title(genome), style)},
        {"Software", fmt::format("quorbel {}", QUORBEL_VERSION)},
        {"Source", genome.source_name},
        {"Source SHA-256", hex},
        {"quorbel settings",
         fmt::format("style={} palette={} aspect={} frame={} variation={}", style, palette_identifier(settings.palette),
                     aspect_identifier(settings.aspect), settings.frame ? "true" : "false", settings.variation)},
    }};
}

std::expected<std::vector<std::uint8_t>, std::string> encode_artwork_rgb8(std::span<const std::uint8_t> rgb8,
                                                                          std::uint64_t width, std::uint64_t height,
                                                                          const analysis::Genome& genome,
                                                                          RenderSettings settings) {
    const std::array<render::PngText, 5> texts = artwork_png_texts(genome, settings);
    // The sizes are narrowed to 32 bits here, so callers must keep both below 2^32.
    return render::encode_png(rgb8, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), texts);
}

std::expected<std::vector<std::uint8_t>, std::string> encode_artwork_png(const render::Canvas& canvas,
                                                                         const analysis::Genome& genome,
                                                                         RenderSettings settings) {
    const render::Rgb8Bytes pixels = artwork_rgb8(canvas, genome);
    return encode_artwork_rgb8(pixels, canvas.width, canvas.height, genome, settings);
}

std::string format_byte_size(std::uint64_t n) {
    if (n < 1024) return fmt::format("{} bytes", n);
    constexpr std::array<const char*, 4> UNITS = {"KB", "MB", "GB", "TB"};
    double x = static_cast<double>(n) / 1024.0;
    std::size_t unit = 0;
    // Stops at the last unit, so 1024 TB and more stay in TB.
    while (x >= 1024.0 && unit + 1 < UNITS.size()) {
        x /= 1024.0;
        ++unit;
    }
    // The decimals shrink as the number grows, which keeps about three significant digits: 1536
    // gives "1.50 KB", 15360 "15.0 KB" and 153600 "150 KB".
    if (x >= 100.0) return fmt::format("{:.0f} {}", x, UNITS[unit]);
    if (x >= 10.0) return fmt::format("{:.1f} {}", x, UNITS[unit]);
    return fmt::format("{:.2f} {}", x, UNITS[unit]);
}

std::string group_thousands(std::uint64_t n) {
    const std::string digits = fmt::format("{}", n);
    std::string out;
    // n digits take (n - 1) / 3 commas, never more than the n / 3 reserved.
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where the digits still to come form whole groups: in 1234567 before i = 1
        // (6 left) and i = 4 (3 left). Without i > 0, 123456 would start with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

}  // namespace quorbel::art
