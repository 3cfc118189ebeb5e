/*
 * Changes the case of whole strings and tests single code points, both through ICU. The UTF-8
 * overloads decode to code points, pass through map_case, which works in UTF-16 because ICU's
 * string functions take that form, and encode the result again. The property tests are plain
 * lookups and keep no state.
 */
#include "common/unicode.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <vector>

#include "common/utf16.h"
#include "common/utf8.h"

namespace quorbel {

namespace {

using CaseMapFn = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

std::u32string map_case(std::u32string_view text, CaseMapFn map) {
    if (text.empty()) return {};
    std::vector<UChar> utf16;
    utf16.reserve(text.size() * 2);
    for (char32_t c : text) {
        // encode_utf16 must not be given a surrogate, and a value above U+10FFFF has no UTF-16
        // form.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = REPLACEMENT_CHARACTER;
        encode_utf16(c, [&](std::uint16_t unit) { utf16.push_back(static_cast<UChar>(unit)); });
    }
    // Case mapping grows text by at most a factor of three in UTF-16.
    std::vector<UChar> mapped(utf16.size() * 3 + 1);
    UErrorCode status = U_ZERO_ERROR;
    // n leaves out the terminator, for which mapped has one unit to spare.
    const int32_t n = map(mapped.data(), static_cast<int32_t>(mapped.size()), utf16.data(),
                          static_cast<int32_t>(utf16.size()), "", &status);
    std::u32string out;
    // A failed mapping hands back the input unchanged, not an empty string.
    if (U_FAILURE(status)) return std::u32string(text);
    out.reserve(static_cast<std::size_t>(n));
    const std::span<const UChar> units(mapped.data(), static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < units.size();) out.push_back(decode_utf16_at(units, i));
    return out;
}

}  // namespace

std::u32string to_lower(std::u32string_view text) { return map_case(text, u_strToLower); }

std::string to_upper(std::string_view utf8) { return encode_utf8(map_case(decode_code_points(utf8), u_strToUpper)); }

std::string to_lower(std::string_view utf8) { return encode_utf8(to_lower(decode_code_points(utf8))); }

bool is_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; }

bool is_alphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) != 0; }

// ½ (No) and Ⅷ (Nl) count, but 三 does not, as its category is Lo.
bool is_numeric(char32_t c) {
    const int8_t type = u_charType(static_cast<UChar32>(c));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

}  // namespace quorbel
