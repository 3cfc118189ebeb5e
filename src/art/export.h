#pragma once
// The export file's bytes, and the number texts that the caption, the labels
// and the facts share.
#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "analysis/genome.h"
#include "art/settings.h"
#include "render/canvas.h"
#include "render/dither.h"
#include "render/png.h"

namespace quorbel::art {

// The version the export's text pairs name.
inline constexpr std::string_view QUORBEL_VERSION = "1.0.2";

// The dithered 8-bit image of a finished canvas, the same for the preview
// and the export.
render::Rgb8Bytes artwork_rgb8(const render::Canvas& canvas, const analysis::Genome& genome);

// The five text pairs of the export: title, software, source, its SHA-256
// and the settings.
std::array<render::PngText, 5> artwork_png_texts(const analysis::Genome& genome, RenderSettings settings);

// The PNG of an artwork's 8-bit image with the five text pairs that trace it
// back to its input and settings; the error is the PNG writer's, unchanged.
std::expected<std::vector<std::uint8_t>, std::string> encode_artwork_rgb8(std::span<const std::uint8_t> rgb8,
                                                                          std::uint64_t width, std::uint64_t height,
                                                                          const analysis::Genome& genome,
                                                                          RenderSettings settings);

// artwork_rgb8, then encode_artwork_rgb8.
std::expected<std::vector<std::uint8_t>, std::string> encode_artwork_png(const render::Canvas& canvas,
                                                                         const analysis::Genome& genome,
                                                                         RenderSettings settings);

// "{} bytes" below 1024, else KB .. TB with two, one or no decimals.
std::string format_byte_size(std::uint64_t n);

// The decimal digits with "," between groups of three: 1234567 -> "1,234,567".
std::string group_thousands(std::uint64_t n);

}  // namespace quorbel::art
