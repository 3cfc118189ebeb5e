#pragma once
// UTF-16 code units and code points: a code point above U+FFFF is a high
// surrogate (U+D800..U+DBFF) followed by a low one (U+DC00..U+DFFF).
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/utf8.h"

namespace quorbel {

// The code point starting at units[i], moving i past its units; a surrogate
// without its partner is U+FFFD. i must be below units.size().
template <typename Unit>
constexpr char32_t decode_utf16_at(std::span<const Unit> units, std::size_t& i) {
    const char32_t c = units[i++];
    if (c < 0xD800 || c > 0xDFFF) return c;
    if (c <= 0xDBFF && i < units.size()) {
        const char32_t low = units[i];
        if (low >= 0xDC00 && low <= 0xDFFF) {
            ++i;
            return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    return REPLACEMENT_CHARACTER;
}

// Calls put with each UTF-16 unit of c, a code point that is not a surrogate.
template <typename Put>
constexpr void encode_utf16(char32_t c, Put&& put) {
    if (c >= 0x10000) {
        put(static_cast<std::uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
        put(static_cast<std::uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
        put(static_cast<std::uint16_t>(c));
    }
}

}  // namespace quorbel
