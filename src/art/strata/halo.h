#pragma once
// The disc's halo: concentric translucent discs of one paint, widest last.
// Drawn one disc at a time, a print-size halo is tens of millions of pixel
// visits per disc; drawn here, every pixel takes its blends from all the
// discs in one visit, in the same order, and rows of pixels go to the pool
// at once. Each pixel sees exactly the operations of the one-disc-at-a-time
// form, so the bits are the same at any thread count.
#include <span>

#include "render/canvas.h"

namespace quorbel::art::strata {

// Centre and radii in units, radii in drawing order (each at least the
// previous); the paint has no grain and the Normal blend.
void paint_halo(render::Canvas& canvas, double cx, double cy, std::span<const double> radii,
                const render::Paint& paint);

}  // namespace quorbel::art::strata
