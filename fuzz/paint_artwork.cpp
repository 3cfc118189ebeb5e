// The analysis and the painting of arbitrary bytes, as the export does them:
// analyze_bytes, render_artwork at a small long side, the 8-bit conversion
// and the PNG encoding. The input's last eight bytes pick the source name and
// the settings (Auto and aspect bytes beyond Landscape included) while its
// leading magic bytes stay free for the fuzzer to shape. What every later
// stage relies on is checked: a canvas of the size canvas_size gives, finite
// channels, progress ending at 1, and a well-formed PNG of that size.
#include <tbb/global_control.h>
#include <zlib.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "analysis/analysis.h"
#include "art/artwork.h"
#include "art/export.h"

namespace {

using quorbel::art::Aspect;
using quorbel::art::PaletteChoice;
using quorbel::art::RenderSettings;
using quorbel::art::Style;

std::uint32_t read_u32be(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Whether png is a signature and a chain of chunks with correct lengths and
// CRCs: IHDR first (13 bytes, the given size, 8-bit RGB), IDAT holding one
// zlib stream that inflates to one filter byte and three bytes per pixel for
// every row, and IEND last, with nothing after it.
bool well_formed_png(const std::vector<std::uint8_t>& png, std::uint64_t width, std::uint64_t height) {
    static constexpr std::uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (png.size() < 8 || !std::equal(std::begin(SIGNATURE), std::end(SIGNATURE), png.begin())) return false;
    std::vector<std::uint8_t> idat;
    bool first = true;
    for (std::size_t at = 8;;) {
        if (png.size() - at < 12) return false;
        const std::uint32_t length = read_u32be(&png[at]);
        if (length > png.size() - at - 12) return false;
        const std::uint8_t* type = &png[at + 4];
        const std::uint8_t* body = type + 4;
        const auto crc = static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), type, length + 4));
        if (crc != read_u32be(body + length)) return false;
        const std::string_view name(reinterpret_cast<const char*>(type), 4);
        if (first != (name == "IHDR")) return false;
        first = false;
        if (name == "IHDR") {
            if (length != 13 || read_u32be(body) != width || read_u32be(body + 4) != height) return false;
            if (body[8] != 8 || body[9] != 2 || body[10] != 0 || body[11] != 0 || body[12] != 0) return false;
        } else if (name == "IDAT") {
            idat.insert(idat.end(), body, body + length);
        } else if (name == "IEND") {
            if (length != 0 || at + 12 != png.size()) return false;
            break;
        }
        at += 12 + length;
    }
    const std::uint64_t row = 1 + 3 * width;
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(row * height + 1));
    uLongf raw_size = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &raw_size, idat.data(), static_cast<uLong>(idat.size())) != Z_OK) return false;
    if (raw_size != row * height) return false;
    for (std::uint64_t y = 0; y < height; ++y)
        if (raw[static_cast<std::size_t>(y * row)] > 4) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The pool's threads would share the fuzzer's coverage counters and spend
    // the run contending for them; the bits do not depend on the thread count.
    static const tbb::global_control one_thread(tbb::global_control::max_allowed_parallelism, 1);
    static constexpr std::string_view names[] = {"",          "tool.exe", "lib.dll", "app.jar",
                                                 "Grüße.msi", "run.py",   "lib.a",   "x.bin"};
    if (size == 0) return 0;
    // The trailer, read as zeros where the input is shorter.
    const auto at = [&](std::size_t back) -> std::uint8_t { return back <= size ? data[size - back] : 0; };
    const std::string_view name = names[at(1) % std::size(names)];
    RenderSettings settings;
    settings.style = static_cast<Style>(at(2) % 5);
    settings.palette = static_cast<PaletteChoice>(at(3) % 7);
    settings.aspect = static_cast<Aspect>(at(4));
    settings.frame = (at(5) & 1) != 0;
    settings.variation = at(6) < 128 ? at(6) % 4 : std::uint32_t{at(6)} << 24 | std::uint32_t{at(7)} << 8;
    const std::uint64_t long_side = 32 + at(8) % 129;

    const auto genome = quorbel::analysis::analyze_bytes(name, {data, size}, std::nullopt, {});
    if (!genome) __builtin_trap();
    const std::atomic<bool> cancel{false};
    float last_progress = -1.0f;
    const quorbel::art::ProgressCallback progress = [&](float fraction) {
        if (!(fraction >= 0.0f && fraction <= 1.0f)) __builtin_trap();
        last_progress = fraction;
    };
    const std::optional<quorbel::render::Canvas> canvas =
        quorbel::art::render_artwork(*genome, settings, long_side, cancel, progress);
    if (!canvas || last_progress != 1.0f) __builtin_trap();
    const quorbel::art::CanvasSize expected = quorbel::art::canvas_size(settings.aspect, long_side);
    if (canvas->width != expected.width || canvas->height != expected.height) __builtin_trap();
    if (canvas->pixels.size() != canvas->width * canvas->height) __builtin_trap();
    for (const quorbel::render::Rgb& p : canvas->pixels)
        if (!std::isfinite(p.r) || !std::isfinite(p.g) || !std::isfinite(p.b)) __builtin_trap();

    const quorbel::render::Rgb8Bytes rgb8 = quorbel::art::artwork_rgb8(*canvas, *genome);
    if (rgb8.size() != 3 * canvas->width * canvas->height) __builtin_trap();
    const auto png = quorbel::art::encode_artwork_png(*canvas, *genome, settings);
    if (!png || !well_formed_png(*png, canvas->width, canvas->height)) __builtin_trap();
    return 0;
}
