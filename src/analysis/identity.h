#pragma once
// The identity of an input, which seeds what must stay the same across its
// versions and builds (the palette's hue, the automatic choices): the product
// and company a version resource names, else the letters of the file stem,
// the kind and the imported library names.
//
//   identity_text(...)  -> "product:{}|{}" or "stem:{}|{}|{}"
//   identity_seed(text) -> splitmix64 of its FNV-1a hash
//   digest_seed(sha256) -> the digest's first 8 bytes, little-endian
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/genome.h"

namespace quorbel::analysis {

// Only the alphabetic characters of the text, in order.
std::string keep_letters(std::string_view text);

// Each library's name lower-cased with the full Unicode mapping, in order.
std::vector<std::string> lowercase_library_names(std::span<const Library> libraries);

std::string identity_text(const std::optional<std::string>& product, const std::optional<std::string>& company,
                          std::string_view source_name, FileKind kind, std::span<const Library> libraries);

std::uint64_t identity_seed(std::string_view identity_text);

std::uint64_t digest_seed(std::span<const std::uint8_t, 32> sha256);

}  // namespace quorbel::analysis
