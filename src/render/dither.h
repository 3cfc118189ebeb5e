#pragma once
// The conversion of a finished canvas to 8-bit RGB, the one place where the
// floating-point colours are clamped and quantised. Before rounding, each
// pixel gets a small uniform noise of the caller's amplitude and a
// triangular dither of one 8-bit step, both hashed from its position and
// the seed, so gradients do not band and the same canvas always gives the
// same bytes.
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "render/canvas.h"

namespace quorbel::render {

// Leaves elements default-initialised (bytes uninitialised) when a vector
// grows. Every byte of the image is written by its row's task, and letting
// those tasks be the first to touch the memory spreads the page faults of a
// large image over the pool instead of one thread zeroing it all first.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <class U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}

    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        if constexpr (sizeof...(Args) == 0) {
            ::new (static_cast<void*>(p)) U;
        } else {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    }
};

// The 8-bit image: width x height x 3 bytes, R, G, B, rows top to bottom,
// no padding.
using Rgb8Bytes = std::vector<std::uint8_t, UninitializedAllocator<std::uint8_t>>;

Rgb8Bytes to_rgb8(const Canvas& canvas, float amplitude, std::uint64_t seed);

}  // namespace quorbel::render
