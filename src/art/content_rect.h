#pragma once
// Where a style paints: the content rectangle inside the gallery mat, or the
// whole canvas when unframed. Units are the canvas's shorter side.
#include "render/canvas.h"

namespace quorbel::art {

// Mat width on the left, top and right, and x of the caption's left column.
inline constexpr double MAT_MARGIN = 0.068;
// Mat depth at the bottom, where the caption sits.
inline constexpr double MAT_BOTTOM = 0.155;

struct ContentRect {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;

    friend bool operator==(const ContentRect&, const ContentRect&) = default;
};

// W = width / scale, H = height / scale; framed: (0.068, 0.068) to
// (W - 0.068, H - 0.155), unframed: (0, 0) to (W, H).
inline ContentRect content_rect(const render::Canvas& canvas, bool framed) {
    const double w = static_cast<double>(canvas.width) / canvas.scale;
    const double h = static_cast<double>(canvas.height) / canvas.scale;
    if (!framed) return {0.0, 0.0, w, h};
    return {MAT_MARGIN, MAT_MARGIN, w - MAT_MARGIN, h - MAT_BOTTOM};
}

}  // namespace quorbel::art
