#pragma once
// Float-to-integer conversions that never invoke undefined behaviour: NaN
// becomes 0, values beyond the target's range clamp to its bounds, and
// everything else truncates toward zero.
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace quorbel {

template <std::integral To, std::floating_point From>
constexpr To saturating_cast(From value) {
    if (std::isnan(value)) return 0;
    constexpr From lo = static_cast<From>(std::numeric_limits<To>::min());
    // The maximum may not be representable; 2^bits (or 2^(bits-1)) is exact.
    constexpr From hi_exclusive = std::numeric_limits<To>::is_signed
                                      ? -static_cast<From>(std::numeric_limits<To>::min())
                                      : static_cast<From>(std::numeric_limits<To>::max() / 2 + 1) * From(2);
    if (value <= lo) return std::numeric_limits<To>::min();
    if (value >= hi_exclusive) return std::numeric_limits<To>::max();
    return static_cast<To>(value);
}

// The rasteriser's pixel bounds: a coordinate in f64 as a saturated i64.
constexpr std::int64_t to_i64(double v) { return saturating_cast<std::int64_t>(v); }

}  // namespace quorbel
