#include "render/canvas.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#if defined(__linux__)
#include <sys/mman.h>
#endif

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

// Drawing visits a large canvas row by row within small boxes, so nearly
// every row a shape touches lies on another 4 KiB page; backing the buffers
// with huge pages turns those page-table walks into hits. Asked for before
// the first write, while the reserved memory is still untouched; the system
// is free to refuse, which changes only the speed.
template <class T>
void allocate_on_huge_pages(std::vector<T>& buffer, std::uint64_t count, const T& value) {
    buffer.reserve(count);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t huge = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(buffer.data());
    const std::uintptr_t end = begin + count * sizeof(T);
    const std::uintptr_t first = (begin + huge - 1) & ~(huge - 1);
    const std::uintptr_t last = end & ~(huge - 1);
    if (first < last) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
    buffer.assign(count, value);
}

}  // namespace

Canvas::Canvas(std::uint64_t width_px, std::uint64_t height_px, Rgb background)
    : width(width_px), height(height_px), scale(static_cast<double>(std::min(width_px, height_px))) {
    const std::uint64_t count = checked_pixel_count(width_px, height_px);
    allocate_on_huge_pages(pixels, count, background);
    allocate_on_huge_pages(coverage, count, 0.0f);
}

}  // namespace quorbel::render
