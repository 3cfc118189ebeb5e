#include "analysis/formats/version_resource.h"

#include <algorithm>

#include "common/unicode.h"
#include "common/utf16.h"
#include "common/utf8.h"

namespace quorbel::analysis {

namespace {

// An entry header is wLength, wValueLength, wType (u16 each) before the key.
constexpr std::uint64_t entry_header_size = 6;
constexpr std::uint32_t max_value_units = 256;

// Tab and line breaks count as controls and are tested before whitespace, so they vanish without
// leaving a space: "1.0", tab, "2" becomes "1.02".
bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// UTF-16 units to text: control characters dropped, whitespace runs
// collapsed to one space, no space at either end.
std::string clean_value(const std::vector<std::uint16_t>& units) {
    std::string out;
    bool pending_space = false;
    for (std::size_t i = 0; i < units.size();) {
        const char32_t c = decode_utf16_at(std::span<const std::uint16_t>(units), i);
        if (is_control(c)) continue;
        if (is_white_space(c)) {
            // A space is only remembered here and written before the next visible character, so
            // leading and trailing runs leave none.
            pending_space = !out.empty();
            continue;
        }
        if (pending_space) out.push_back(' ');
        pending_space = false;
        append_utf8(out, c);
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> encode_utf16_key(std::string_view key) {
    std::vector<std::uint8_t> out;
    const auto put = [&out](std::uint32_t unit) {
        out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
    };
    for (char32_t c : decode_code_points(key)) encode_utf16(c, put);
    return out;
}

std::optional<std::string> find_version_string(Bytes resource, std::string_view key) {
    std::vector<std::uint8_t> needle = encode_utf16_key(key);
    const std::uint64_t k = needle.size();
    // The two zero bytes are the key's terminator; they keep a longer key that merely begins with
    // this one from matching.
    needle.push_back(0);
    needle.push_back(0);
    // The value follows the header and the terminated key, padded to a
    // multiple of 4 counted from the header's start.
    const std::uint64_t value_at = (k + 11) / 4 * 4;

    auto from = resource.begin();
    while (true) {
        const auto found = std::search(from, resource.end(), needle.begin(), needle.end());
        if (found == resource.end()) return std::nullopt;
        const auto g = static_cast<std::uint64_t>(found - resource.begin());
        // Moves on by one UTF-16 unit, not by the whole match, so overlapping matches are still
        // tried.
        from = found + std::min<std::ptrdiff_t>(2, resource.end() - found);
        if (g < entry_header_size) continue;
        const std::uint64_t header = g - entry_header_size;
        ByteReader h(resource, header);
        const std::uint16_t length = h.u16();
        const std::uint16_t value_length = h.u16();
        const std::uint16_t type = h.u16();
        // The entry must be long enough for its header, key and terminator, k + 8 bytes in all,
        // and must declare a value.
        if (!h.ok() || type > 1 || length < k + 8 || value_length < 1) continue;

        std::vector<std::uint16_t> units;
        // value_length is counted in 16-bit units here, not bytes; at most 256 are read, and a
        // zero unit ends the text sooner.
        const std::uint32_t limit = std::min<std::uint32_t>(value_length, max_value_units);
        for (std::uint32_t i = 0; i < limit; ++i) {
            const std::optional<std::uint16_t> unit = read_u16le(resource, header + value_at + 2 * i);
            if (!unit) return std::nullopt;  // a value running past the range ends the search
            if (*unit == 0) break;
            units.push_back(*unit);
        }
        std::string text = clean_value(units);
        if (!text.empty()) return text;
    }
}

std::optional<std::string> version_or_file_version(std::optional<std::string> product_version, Bytes resource) {
    if (product_version) return product_version;
    return find_version_string(resource, "FileVersion");
}

}  // namespace quorbel::analysis
