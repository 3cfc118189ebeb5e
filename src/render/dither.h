#pragma once
// The conversion of a finished canvas to 8-bit RGB, the one place where the
// floating-point colours are clamped and quantised. Before rounding, each
// pixel gets a small uniform noise of the caller's amplitude and a
// triangular dither of one 8-bit step, both hashed from its position and
// the seed, so gradients do not band and the same canvas always gives the
// same bytes.
#include <cstdint>
#include <vector>

#include "render/canvas.h"
#include "render/raster_buffer.h"

namespace quorbel::render {

// The 8-bit image: width x height x 3 bytes, R, G, B, rows top to bottom,
// no padding; each row's bytes are written by that row's task.
using Rgb8Bytes = std::vector<std::uint8_t, UninitializedAllocator<std::uint8_t>>;

Rgb8Bytes to_rgb8(const Canvas& canvas, float amplitude, std::uint64_t seed);

}  // namespace quorbel::render
