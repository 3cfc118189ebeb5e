/*
 * Decodes to code points before filtering and re-encodes what stays, so a multi-byte control
 * character is dropped whole.
 */
#include "analysis/scan/control_chars.h"

#include "common/utf8.h"

namespace quorbel::analysis {

std::string strip_control_chars(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : decode_code_points(text)) {
        if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) continue;
        append_utf8(out, c);
    }
    return out;
}

}  // namespace quorbel::analysis
