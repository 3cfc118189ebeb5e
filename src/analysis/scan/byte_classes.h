#pragma once
// The byte classes that the window, region and whole-input statistics count:
// zero; printable text (tab, line feed, carriage return and 32 to 126); high
// bytes (128 to 255). One definition, so the three always agree.
#include <cstdint>
#include <span>

namespace quorbel::analysis {

constexpr bool is_printable_byte(unsigned b) { return b == 9 || b == 10 || b == 13 || (b >= 32 && b <= 126); }
constexpr bool is_high_byte(unsigned b) { return b >= 128 && b <= 255; }

struct ByteClassCounts {
    std::uint64_t zero = 0;
    std::uint64_t printable = 0;
    std::uint64_t high = 0;
};

constexpr ByteClassCounts count_byte_classes(std::span<const std::uint64_t, 256> counts) {
    ByteClassCounts k;
    k.zero = counts[0];
    for (unsigned b = 0; b < 256; ++b) {
        if (is_printable_byte(b)) k.printable += counts[b];
        if (is_high_byte(b)) k.high += counts[b];
    }
    return k;
}

// A class's share of a window or region, as the f32 they store.
inline float class_share(std::uint64_t part, std::uint64_t total) {
    return static_cast<float>(static_cast<double>(part) / static_cast<double>(total));
}

}  // namespace quorbel::analysis
