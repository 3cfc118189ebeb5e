/*
 * Paints the outline as four separate edges. For each one, dash_spans computes distances along the
 * edge, and paint_dashed_edge turns them into points by scaling the edge's direction.
 */
#include "main/dashed_rect.h"

#include <algorithm>
#include <cmath>

namespace quorbel::main {

namespace {

void paint_dashed_edge(ImDrawList* painter, ImVec2 a, ImVec2 b, ImU32 colour) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.0f)) return;
    const float scale = std::max(length, 1.0f);
    const ImVec2 d(dx / scale, dy / scale);
    for (const auto& [t0, t1] : dash_spans(length)) {
        painter->AddLine(ImVec2(a.x + d.x * t0, a.y + d.y * t0), ImVec2(a.x + d.x * t1, a.y + d.y * t1),
                         colour, DASH_STROKE);
    }
}

}  // namespace

std::vector<std::pair<float, float>> dash_spans(float length) {
    std::vector<std::pair<float, float>> spans;
    // The negated comparison also rejects NaN, and an infinite length must not reach the integer
    // conversion below.
    if (!(length > 0.0f) || !std::isfinite(length)) return spans;
    // Counting dashes in integers keeps the loop bounded whatever the length.
    const auto count = static_cast<long>(std::ceil(length / DASH_PERIOD));
    for (long k = 0; k < count; ++k) {
        const float t = static_cast<float>(k) * DASH_PERIOD;
        // Guards against rounding in the division yielding one dash too many.
        if (!(t < length)) break;
        // For a length of 30 the count is ceil(2.5) = 3, giving 0 to 7, 12 to 19 and 24 to 30, the
        // last cut from 31.
        spans.emplace_back(t, std::min(t + DASH_LENGTH, length));
    }
    return spans;
}

void paint_dashed_rect(ImDrawList* painter, ImVec2 min, ImVec2 max, ImU32 colour) {
    paint_dashed_edge(painter, ImVec2(min.x, min.y), ImVec2(max.x, min.y), colour);
    paint_dashed_edge(painter, ImVec2(max.x, min.y), ImVec2(max.x, max.y), colour);
    paint_dashed_edge(painter, ImVec2(max.x, max.y), ImVec2(min.x, max.y), colour);
    paint_dashed_edge(painter, ImVec2(min.x, max.y), ImVec2(min.x, min.y), colour);
}

}  // namespace quorbel::main
