#pragma once
// Buffers of one value per pixel (or per byte of an 8-bit image) whose
// elements the vector does not write when it is sized. Their owner fills
// every element on the pool right after sizing, so the tasks that write a
// row are the first to touch its memory: the page faults and the writes of
// an image of hundreds of megabytes are spread over the threads instead of
// one thread clearing it all first.
#include <algorithm>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace quorbel::render {

// An allocator whose value construction (no arguments) leaves the bytes as
// they are. Only for plain values (trivially copyable, trivially
// destructible): the allocated storage already holds such objects, and the
// owner writes each one before anything reads it.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "only plain values may be left unwritten");

    template <class U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <class U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}

    template <class U>
    void construct(U*) noexcept {}

    template <class U, class A, class... Args>
    void construct(U* p, A&& first, Args&&... rest) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(first), std::forward<Args>(rest)...);
    }
};

// A canvas-sized buffer: a vector with the allocator above. It converts to
// and compares with a plain std::vector<T>, the form in which callers keep
// a copy of a canvas's pixels to compare against later.
template <class T>
struct RasterBuffer : std::vector<T, UninitializedAllocator<T>> {
    using Base = std::vector<T, UninitializedAllocator<T>>;
    using Base::Base;

    operator std::vector<T>() const { return std::vector<T>(this->begin(), this->end()); }

    friend bool operator==(const RasterBuffer& a, const RasterBuffer& b) {
        return static_cast<const Base&>(a) == static_cast<const Base&>(b);
    }
    friend bool operator==(const RasterBuffer& a, const std::vector<T>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
};

}  // namespace quorbel::render
