#pragma once
// Labels are cut by characters, never inside one.
#include <cstdint>
#include <string>
#include <string_view>

namespace quorbel::art::orbit {

// The first n characters of UTF-8 text (invalid bytes read as U+FFFD).
std::string first_characters(std::string_view text, std::uint64_t n);

}  // namespace quorbel::art::orbit
