#pragma once
// Whole-image passes that finish a painted canvas. Each is a loop over the
// canvas rows on the data-parallel pool; every row is computed from its own
// index and from values fixed for the pass, so the result does not depend on
// how the rows are spread over threads. None of them clamps.
#include <cstdint>

#include "render/canvas.h"

namespace quorbel::render {

// The pixels a bloom gathers its light from: columns x0 .. x1 - 1 and rows
// y0 .. y1 - 1 (clipped to the canvas); by default the whole canvas.
struct BloomSource {
    std::uint64_t x0 = 0;
    std::uint64_t y0 = 0;
    std::uint64_t x1 = UINT64_MAX;
    std::uint64_t y1 = UINT64_MAX;
};

// Screen-blends a blurred copy of the parts brighter than `threshold`
// (luma of the stored values) onto the image. The blur runs on a grid up to
// 16 times coarser than the canvas, with running-sum box filters whose cost
// does not depend on the radius (units); the glow is capped at 1 per channel.
// Pixels outside `source` give no light, though the glow reaches them.
void bloom(Canvas& canvas, double radius, float strength, float threshold, const BloomSource& source = {});

// Multiplies every pixel by 1 + strength x a layered gradient-noise texture
// (a soft cloud, a fibre streak along x and a fine tooth).
void paper_grain(Canvas& canvas, float strength, std::uint64_t seed);

// Darkens the pixels whose centres lie inside the rectangle (units, edges
// included), nothing within 45 % of its half-diagonal from the centre and
// smoothly more towards its corners.
void vignette(Canvas& canvas, double x0, double y0, double x1, double y1, float strength);

namespace detail {

// The bloom's grid cell in pixels for a glow radius in pixels: r / 6, 1..16.
std::uint64_t bloom_cell(double pixel_radius);

// The half-width, in cells, of the bloom's box filter: r / cell, at least 1.
std::uint64_t bloom_box_half_width(double pixel_radius, std::uint64_t cell);

}  // namespace detail

}  // namespace quorbel::render
