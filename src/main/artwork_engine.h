#pragma once
// What the paint and export workers paint and encode with. The program uses
// the art library; tests give the workers a painter they control (one that
// waits, fails or counts), so the job logic is tested without the cost of
// real artworks.
#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/genome.h"
#include "art/settings.h"
#include "render/canvas.h"

namespace quorbel::main {

struct ArtworkEngine {
    // The finished canvas, or nothing when cancel was seen.
    std::function<std::optional<render::Canvas>(const analysis::Genome& genome, art::RenderSettings settings,
                                                std::uint64_t long_side, const std::atomic<bool>& cancel,
                                                const std::function<void(float)>& progress)>
        render;
    // The export PNG's bytes, or the encoder's error text.
    std::function<std::expected<std::vector<std::uint8_t>, std::string>(
        const render::Canvas& canvas, const analysis::Genome& genome, art::RenderSettings settings)>
        encode;
};

// render_artwork and encode_artwork_png.
ArtworkEngine art_library_engine();

}  // namespace quorbel::main
