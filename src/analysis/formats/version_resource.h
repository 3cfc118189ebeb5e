#pragma once
// Texts of a version-information resource, found by searching the raw
// resource bytes for a string-table entry's UTF-16 key rather than walking the
// resource directory, so damaged directories still yield their texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_reader.h"

namespace quorbel::analysis {

// The value of the first plausible string-table entry named key, cleaned of
// control characters and with its words single-spaced; nothing when no entry
// gives a non-empty text.
std::optional<std::string> find_version_string(Bytes resource, std::string_view key);

// The ProductVersion result when present, else the FileVersion text.
std::optional<std::string> version_or_file_version(std::optional<std::string> product_version, Bytes resource);

// The key as UTF-16LE bytes (surrogate pairs above U+FFFF), without terminator.
std::vector<std::uint8_t> encode_utf16_key(std::string_view key);

}  // namespace quorbel::analysis
