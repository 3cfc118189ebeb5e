#pragma once
#include <string>
#include <string_view>

namespace quorbel::analysis {

// The text without its control characters (U+0000..U+001F, U+007F..U+009F);
// invalid UTF-8 becomes U+FFFD first.
std::string strip_control_chars(std::string_view text);

}  // namespace quorbel::analysis
