#pragma once
// UTF-8 decoding that never fails: each maximal invalid subsequence becomes
// one U+FFFD, so hostile names and strings still yield readable text.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quorbel {

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// Bytes to valid UTF-8 text.
std::string decode_utf8_lossy(std::span<const std::uint8_t> bytes);
std::string decode_utf8_lossy(std::string_view bytes);

// Bytes to code points, with the same replacement rule.
std::u32string decode_code_points(std::string_view bytes);

// Appends a code point (a surrogate or out-of-range value becomes U+FFFD).
void append_utf8(std::string& out, char32_t c);
std::string encode_utf8(std::u32string_view text);

// The first n characters of UTF-8 text, with the same replacement rule: a
// label or a table cell is cut between characters, never inside one.
std::string first_characters(std::string_view text, std::uint64_t n);

}  // namespace quorbel
