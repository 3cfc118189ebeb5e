/*
 * Converts between bytes, code points and UTF-8 text without ever reporting an error. The decoders
 * step through the input with decode_one, which uses up at least one byte a call, so their loops
 * end on any input. Encoding goes through append_utf8, which replaces what UTF-8 cannot hold, so
 * the output is valid UTF-8 whatever came in.
 */
#include "common/utf8.h"

#include <algorithm>

namespace quorbel {
namespace {

// Decodes one code point at bytes[i]; returns the number of bytes consumed
// (at least 1). Invalid sequences consume their maximal valid prefix and
// yield U+FFFD, as Unicode's "maximal subpart" practice recommends.
std::size_t decode_one(std::string_view s, std::size_t i, char32_t& out) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    const std::uint8_t b0 = byte(i);
    if (b0 < 0x80) {
        out = b0;
        return 1;
    }
    std::size_t need;
    char32_t cp;
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        // The second byte has a narrower range after four lead bytes: E0 and F0 would otherwise
        // allow overlong forms, ED surrogates, and F4 values above U+10FFFF.
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        // A stray continuation byte, C0, C1 or F5..FF cannot start a sequence.
        out = REPLACEMENT_CHARACTER;
        return 1;
    }
    std::size_t k = 1;
    for (; k <= need; ++k) {
        if (i + k >= s.size()) break;
        const std::uint8_t b = byte(i + k);
        if (b < lo || b > hi) break;
        lo = 0x80;
        hi = 0xBF;
        // E2 82 AC builds 0x2, then 0x82, then 0x20AC, the euro sign.
        cp = (cp << 6) | (b & 0x3F);
    }
    if (k <= need) {
        out = REPLACEMENT_CHARACTER;
        // The byte that broke the sequence is not consumed: E2 82 41 returns 2, and the next call
        // reads 41 as "A".
        return k;
    }
    out = cp;
    return need + 1;
}

}  // namespace

void append_utf8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = REPLACEMENT_CHARACTER;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        // U+00E9 becomes C3 A9.
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string decode_utf8_lossy(std::string_view bytes) {
    std::string out;
    // Only a first guess, since one invalid byte grows to the three bytes of U+FFFD.
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c;
        i += decode_one(bytes, i, c);
        append_utf8(out, c);
    }
    return out;
}

std::string decode_utf8_lossy(std::span<const std::uint8_t> bytes) {
    return decode_utf8_lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::u32string decode_code_points(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c;
        i += decode_one(bytes, i, c);
        out.push_back(c);
    }
    return out;
}

std::string encode_utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) append_utf8(out, c);
    return out;
}

std::string first_characters(std::string_view text, std::uint64_t n) {
    const std::u32string chars = decode_code_points(text);
    // The limit is taken in 64 bits, before any narrowing to size_t; an n beyond the end gives the
    // whole text.
    return encode_utf8(std::u32string_view(chars).substr(0, std::min<std::uint64_t>(n, chars.size())));
}

}  // namespace quorbel
