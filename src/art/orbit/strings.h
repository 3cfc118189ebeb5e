#pragma once
// The file's representative strings around the outside of the entropy ring:
// every string gets a tick at its offset, and its text follows the circle
// where it does not run into the label before it.
#include <vector>

#include "art/orbit/layout.h"
#include "art/style_context.h"
#include "render/canvas.h"
#include "render/font.h"

namespace quorbel::art::orbit {

// Labels keep this many radians between each other, also across the top.
inline constexpr double LABEL_GAP = 0.006;
inline constexpr std::uint64_t STRING_LABEL_CHARACTERS = 28;

struct StringLabels {
    double size = 0;             // line height, units
    double radius = 0;           // baseline radius, units
    std::vector<bool> labelled;  // per string of the genome
};

// Which strings are labelled: in offset order, the first that fits wins and
// a skipped string leaves the room to the next.
StringLabels plan_string_labels(const analysis::Genome& genome, const OrbitLayout& layout,
                                const render::FontFace& mono);

void paint_orbit_strings(render::Canvas& canvas, const StyleContext& ctx, const OrbitLayout& layout);

}  // namespace quorbel::art::orbit
