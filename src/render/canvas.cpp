#include "render/canvas.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace quorbel::render {

void fatal_canvas_error(const char* what) {
    std::fprintf(stderr, "fatal: %s\n", what);
    std::abort();
}

namespace {

std::uint64_t checked_pixel_count(std::uint64_t width, std::uint64_t height) {
    // `touched` stores pixel indices as u32, so every index must fit one.
    constexpr std::uint64_t limit = std::uint64_t{std::numeric_limits<std::uint32_t>::max()} + 1;
    if (height != 0 && width > limit / height) fatal_canvas_error("canvas too large");
    const std::uint64_t count = width * height;
    if (count > limit) fatal_canvas_error("canvas too large");
    return count;
}

}  // namespace

Canvas::Canvas(std::uint64_t width_px, std::uint64_t height_px, Rgb background)
    : pixels(checked_pixel_count(width_px, height_px), background),
      coverage(pixels.size(), 0.0f),
      width(width_px),
      height(height_px),
      scale(static_cast<double>(std::min(width_px, height_px))) {}

}  // namespace quorbel::render
