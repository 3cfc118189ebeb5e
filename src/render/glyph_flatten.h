#pragma once
// Turns glyph outline segments into the straight directed edges the polygon
// fill takes. Curves are cut into a fixed number of pieces (8 per quadratic,
// 10 per cubic) evaluated in single precision, so the flattening is the same
// at every size and costs no subdivision decisions; `map` takes each font
// point to its place on the canvas, in units.
#include <concepts>
#include <span>
#include <vector>

#include "render/edge.h"
#include "render/font.h"
#include "render/point.h"

namespace quorbel::render {

inline constexpr int QUADRATIC_STEPS = 8;
inline constexpr int CUBIC_STEPS = 10;

// The point at t of a quadratic, each coordinate in single precision as
// t²·end + ((1 - t)·2·t·control + (1 - t)²·start).
inline GlyphPoint quadratic_point(const GlyphSegment& s, float t) {
    const auto at = [t](float p0, float p1, float p2) {
        return t * t * p2 + ((1.0f - t) * 2.0f * t * p1 + (1.0f - t) * (1.0f - t) * p0);
    };
    return {at(s.p[0].x, s.p[1].x, s.p[2].x), at(s.p[0].y, s.p[1].y, s.p[2].y)};
}

// The point at t of a cubic, with u = 1 - t, in single precision as
// t³·end + ((u·3·t·t)·control 2 + ((u·(u·3)·t)·control 1 + u³·start)).
inline GlyphPoint cubic_point(const GlyphSegment& s, float t) {
    const float u = 1.0f - t;
    const auto at = [t, u](float p0, float p1, float p2, float p3) {
        return t * t * t * p3 + ((u * 3.0f * t * t) * p2 + ((u * (u * 3.0f) * t) * p1 + u * u * u * p0));
    };
    return {at(s.p[0].x, s.p[1].x, s.p[2].x, s.p[3].x), at(s.p[0].y, s.p[1].y, s.p[2].y, s.p[3].y)};
}

// Appends the edges of `segments`, each chained from its mapped start. At
// t = 1 both curve formulas give the end point exactly.
template <class Map>
requires std::invocable<const Map&, GlyphPoint>
void append_glyph_edges(std::span<const GlyphSegment> segments, const Map& map, std::vector<Edge>& edges) {
    for (const GlyphSegment& s : segments) {
        Point from = map(s.p[0]);
        const auto edge_to = [&](GlyphPoint q) {
            const Point to = map(q);
            edges.push_back({from, to});
            from = to;
        };
        switch (s.kind) {
            case SegmentKind::Line: edge_to(s.p[1]); break;
            case SegmentKind::Quadratic:
                for (int i = 1; i <= QUADRATIC_STEPS; ++i) {
                    edge_to(quadratic_point(s, static_cast<float>(i) * 0.125f));
                }
                break;
            case SegmentKind::Cubic:
                for (int i = 1; i <= CUBIC_STEPS; ++i) {
                    edge_to(cubic_point(s, static_cast<float>(i) / 10.0f));
                }
                break;
        }
    }
}

}  // namespace quorbel::render
