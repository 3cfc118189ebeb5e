#pragma once
// The bit wheel at the centre: eight rings of cells, ring k showing bit k of
// every byte of the SHA-256 digest followed by the bytes at the entry point
// (or, without an entry point, by the file's head after its first 64 bytes).
#include <cstdint>
#include <vector>

#include "art/orbit/layout.h"
#include "art/style_context.h"
#include "render/canvas.h"

namespace quorbel::art::orbit {

// The 32 digest bytes, then at most 24 entry or head bytes: 32 to 56 bytes.
std::vector<std::uint8_t> bit_wheel_bytes(const analysis::Genome& genome);

void paint_bit_wheel(render::Canvas& canvas, const StyleContext& ctx, const OrbitLayout& layout);

}  // namespace quorbel::art::orbit
