/*
 * Fills an ArtworkEngine with two lambdas that forward to the art library. They capture nothing,
 * so copies of the engine handed to paint and export jobs do not depend on the App's lifetime.
 */
#include "main/artwork_engine.h"

#include "art/artwork.h"
#include "art/export.h"

namespace quorbel::main {

ArtworkEngine art_library_engine() {
    return {
        [](const analysis::Genome& genome, art::RenderSettings settings, std::uint64_t long_side,
           const std::atomic<bool>& cancel,
           const std::function<void(float)>& progress) -> std::optional<render::Canvas> {
            return art::render_artwork(genome, settings, long_side, cancel, progress);
        },
        [](const render::Canvas& canvas, const analysis::Genome& genome, art::RenderSettings settings) {
            return art::encode_artwork_png(canvas, genome, settings);
        },
    };
}

}  // namespace quorbel::main
