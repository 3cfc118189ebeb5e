#pragma once
// The bytes of the two TrueType faces stored in the program: constant data
// linked into the binary, to be parsed in place.
#include <cstdint>
#include <span>

namespace quorbel::render {

std::span<const std::uint8_t> ubuntu_light_ttf();  // "Ubuntu Light", the sans face
std::span<const std::uint8_t> hack_regular_ttf();  // "Hack Regular", the monospaced face

}  // namespace quorbel::render
