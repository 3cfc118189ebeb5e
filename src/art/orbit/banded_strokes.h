#pragma once
// Many thin strokes at once: the canvas is cut into bands of rows that the
// pool paints at the same time, each band replaying every stroke in the
// same order within its own rows. A stroke's coverage of a pixel depends on
// that pixel and the stroke alone and each stroke blends a pixel once, so
// every pixel sees the blends, and gets the bits, of one thread painting the
// strokes one after another.
#include <atomic>
#include <span>
#include <vector>

#include "render/canvas.h"
#include "render/point.h"

namespace quorbel::art::orbit {

struct StrokeJob {
    std::vector<render::Point> points;  // units
    double half_width = 0;              // units
    render::Paint paint;
    bool cancel_point = false;          // look at the cancel flag before this stroke
};

// Paints the strokes in order, as stroke_polyline would one by one. Every
// band looks at `cancel` at the strokes marked for it and stops there when
// it is set; then the canvas is left unfinished and the result is false.
bool stroke_in_bands(render::Canvas& canvas, std::span<const StrokeJob> strokes, const std::atomic<bool>& cancel);

}  // namespace quorbel::art::orbit
