#pragma once
// Unicode properties and case mapping (ICU), on code points and UTF-8 text.
#include <string>
#include <string_view>

namespace quorbel {

// Full lower-case mapping of UTF-8 text (one code point may become several).
// Invalid input bytes become U+FFFD first.
std::string to_lower(std::string_view utf8);
std::u32string to_lower(std::u32string_view text);
// Full upper-case mapping ("ß" becomes "SS").
std::string to_upper(std::string_view utf8);

bool is_white_space(char32_t c);  // Unicode White_Space
bool is_alphabetic(char32_t c);   // Unicode Alphabetic
bool is_numeric(char32_t c);      // general category Nd, Nl or No
inline bool is_alphanumeric(char32_t c) { return is_alphabetic(c) || is_numeric(c); }

}  // namespace quorbel
