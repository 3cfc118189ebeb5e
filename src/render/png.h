#pragma once
// The PNG writer: an 8-bit RGB image and its text pairs to the bytes of a
// complete file, built in memory. The file holds, in this order, the
// signature, IHDR, pHYs (300 pixels per inch), one uncompressed iTXt chunk
// per text pair, the image as one zlib stream in IDAT chunks, and IEND;
// nothing else, so a file can be traced back to what made it and no
// colour-space chunk makes a viewer reinterpret the pixels.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace quorbel::render {

struct PngText {
    std::string keyword;  // 1 to 79 printable Latin-1 characters, given as UTF-8
    std::string text;     // UTF-8
};

// Pixels per metre written to pHYs on both axes.
inline constexpr std::uint32_t PNG_PIXELS_PER_METRE = 11811;

// Encodes `rgb8` (width x height x 3 bytes, rows top to bottom). The error is
// the encoder's refusal of its input: an empty or oversized image, a buffer
// of the wrong length, an invalid keyword or a text that is not UTF-8.
std::expected<std::vector<std::uint8_t>, std::string> encode_png(std::span<const std::uint8_t> rgb8,
                                                                 std::uint32_t width, std::uint32_t height,
                                                                 std::span<const PngText> texts);

}  // namespace quorbel::render
