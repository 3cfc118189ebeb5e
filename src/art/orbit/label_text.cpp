/*
 * Decodes the text to code points, keeps at most n and encodes them again; shorter text passes
 * whole.
 */
#include "art/orbit/label_text.h"

#include <algorithm>

#include "common/utf8.h"

namespace quorbel::art::orbit {

std::string first_characters(std::string_view text, std::uint64_t n) {
    const std::u32string chars = decode_code_points(text);
    return encode_utf8(std::u32string_view(chars).substr(0, std::min<std::uint64_t>(n, chars.size())));
}

}  // namespace quorbel::art::orbit
