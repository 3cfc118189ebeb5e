#pragma once
// Naming an export: the file name proposed in the save dialog.
#include <cstdint>
#include <string>
#include <string_view>

#include "art/settings.h"

namespace quorbel::main {

// The longest file name (in bytes) that common file systems accept.
constexpr std::size_t MAX_FILE_NAME_BYTES = 255;

// Every character that is neither an ASCII letter or digit nor a non-ASCII
// alphabetic or numeric character becomes one "-"; runs are kept as they are.
std::string sanitize_file_stem(std::string_view text);

// "{stem}-quorbel-{style}", then "-{variation}" when it is not 0, where stem
// is the title sanitised, stripped of "-" at both ends and lower-cased, and
// cut at a character boundary so that the name plus ".png" fits in
// MAX_FILE_NAME_BYTES (stripped of "-" again after the cut). style is a
// resolved style, never Auto.
std::string export_file_name(std::string_view title, art::Style style, std::uint32_t variation);

}  // namespace quorbel::main
