#include "main/export_name.h"

#include <fmt/format.h>

#include "common/unicode.h"
#include "common/utf8.h"

namespace quorbel::main {

namespace {

bool keeps_in_stem(char32_t c) {
    if (c < 0x80) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    }
    return is_alphanumeric(c);
}

std::string_view strip_dashes(std::string_view text) {
    while (!text.empty() && text.front() == '-') text.remove_prefix(1);
    while (!text.empty() && text.back() == '-') text.remove_suffix(1);
    return text;
}

// The longest prefix of valid UTF-8 text that is at most max_bytes long and
// ends between two code points.
std::string_view cut_at_character(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    std::size_t end = max_bytes;
    // Continuation bytes are 10xxxxxx; back up to the start of the cut one.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace

std::string sanitize_file_stem(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : decode_code_points(text)) {
        if (keeps_in_stem(c)) {
            append_utf8(out, c);
        } else {
            out.push_back('-');
        }
    }
    return out;
}

std::string export_file_name(std::string_view title, art::Style style, std::uint32_t variation) {
    std::string suffix = fmt::format("-quorbel-{}", art::style_identifier(style));
    if (variation != 0) suffix += fmt::format("-{}", variation);
    const std::string stem = to_lower(strip_dashes(sanitize_file_stem(title)));
    const std::size_t budget = MAX_FILE_NAME_BYTES - suffix.size() - std::string_view(".png").size();
    return std::string(strip_dashes(cut_at_character(stem, budget))) + suffix;
}

}  // namespace quorbel::main
