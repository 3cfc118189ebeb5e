#pragma once
// The entropy ring: 900 bars, one every 0.4 degrees, each as tall as the
// mean entropy of the windows under its slot and coloured by its region,
// drawn toward the text accent where the bytes are mostly printable and
// muted where they are mostly zeros.
#include <cstdint>
#include <optional>

#include "art/orbit/layout.h"
#include "art/style_context.h"
#include "render/canvas.h"

namespace quorbel::art::orbit {

inline constexpr std::uint64_t ENTROPY_BARS = 900;

struct EntropyBar {
    double angle = 0;  // the middle of the bar's slot
    double r0 = 0;     // foot
    double r1 = 0;     // tip
    render::Rgb colour;
};

// Bar m, or nothing when its slot's middle falls in a gap between arcs.
std::optional<EntropyBar> entropy_bar(const analysis::Genome& genome, const Palette& palette, const OrbitLayout& layout,
                                      std::uint64_t m);

// Returns false when it stopped because the job was cancelled.
bool paint_entropy_ring(render::Canvas& canvas, const StyleContext& ctx, const OrbitLayout& layout);

}  // namespace quorbel::art::orbit
