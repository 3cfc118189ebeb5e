#include "render/canvas.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <limits>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace quorbel::render {

namespace {

void check_pixel_count(std::uint64_t width, std::uint64_t height) {
    // `touched` stores pixel indices as u32, so every index must fit one.
    constexpr std::uint64_t limit = std::uint64_t{std::numeric_limits<std::uint32_t>::max()} + 1;
    if (height != 0 && width > limit / height) fatal("canvas too large");
    if (width * height > limit) fatal("canvas too large");
}

// Drawing visits a large canvas row by row within small boxes, so nearly
// every row a shape touches lies on another 4 KiB page; backing the buffers
// with huge pages turns those page-table walks into hits. Asked for before
// the first write, while the allocated memory is still untouched; the
// system is free to refuse, which changes only the speed.
void advise_huge_pages([[maybe_unused]] const void* data, [[maybe_unused]] std::uint64_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t huge = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t end = begin + bytes;
    const std::uintptr_t first = (begin + huge - 1) & ~(huge - 1);
    const std::uintptr_t last = end & ~(huge - 1);
    if (first < last) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

// Sizes `buffer` to width x height elements (the vector writes none), then
// fills it with `value` in blocks of rows on the pool, so that the page
// faults and the writes of a print-size canvas are shared by the threads.
template <class T>
void fill_rows_on_pool(RasterBuffer<T>& buffer, std::uint64_t width, std::uint64_t height, const T& value) {
    buffer.resize(width * height);
    advise_huge_pages(buffer.data(), buffer.size() * sizeof(T));
    T* data = buffer.data();
    // At least 64 KiB per task, so that a small canvas is not split finely.
    const std::uint64_t grain =
        std::max<std::uint64_t>(1, (std::uint64_t{64} << 10) / sizeof(T) / std::max<std::uint64_t>(width, 1));
    tbb::parallel_for(tbb::blocked_range<std::uint64_t>(0, height, grain),
                      [&](const tbb::blocked_range<std::uint64_t>& rows) {
                          std::fill(data + rows.begin() * width, data + rows.end() * width, value);
                      });
}

}  // namespace

Canvas::Canvas(std::uint64_t width_px, std::uint64_t height_px, Rgb background)
    : width(width_px), height(height_px), scale(static_cast<double>(std::min(width_px, height_px))) {
    check_pixel_count(width_px, height_px);
    fill_rows_on_pool(pixels, width_px, height_px, background);
    fill_rows_on_pool(coverage_, width_px, height_px, 0.0f);
}

void Canvas::release_scratch() {
    decltype(coverage_)().swap(coverage_);
    decltype(touched_)().swap(touched_);
    decltype(accum_)().swap(accum_);
}

}  // namespace quorbel::render
