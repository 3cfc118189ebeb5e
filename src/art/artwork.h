#pragma once
// The artwork renderer: a genome and five settings to a finished canvas.
// One pure computation on the calling job thread; the same genome, settings
// and long side always give the same pixels.
#include <atomic>
#include <cstdint>
#include <optional>

#include "analysis/genome.h"
#include "art/settings.h"
#include "art/style_context.h"
#include "render/canvas.h"

namespace quorbel::art {

// Resolves the style and the palette, lays down the mat or the background
// and the content gradient, runs the style's painter and finishes the
// picture (bloom on dark palettes, mat strips and caption when framed,
// paper grain, vignette). Progress runs through the painter's fractions
// below 0.93, then 0.93 and 1.0. Nothing is returned when `cancel` is set
// as the painter returns.
std::optional<render::Canvas> render_artwork(const analysis::Genome& genome, RenderSettings settings,
                                             std::uint64_t long_side, const std::atomic<bool>& cancel,
                                             const ProgressCallback& progress);

}  // namespace quorbel::art
