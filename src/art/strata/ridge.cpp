/*
 * Turns a byte profile into a drawable ridge. ridge_polyline samples a smooth curve through the
 * 256 bins, make_ridge closes that curve into a polygon and measures how far the colour fades, and
 * paint_ridge records the draws. Smaller y is higher, so heights are subtracted from the baseline
 * and a crest is a minimum.
 */
#include "art/strata/ridge.h"

#include <algorithm>
#include <cmath>

#include "art/strata/paints.h"
#include "render/fill.h"

namespace quorbel::art::strata {

using render::Point;

namespace {

// The Catmull-Rom point between p1 (t = 0) and p2 (t = 1), one coordinate.
double catmull_rom(double p0, double p1, double p2, double p3, double t) {
    const double t2 = t * t;
    const double t3 = t * t * t;
    return 0.5 * (2.0 * p1 + (p2 - p0) * t + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * t2 +
                  (-p0 + 3.0 * p1 - 3.0 * p2 + p3) * t3);
}

}  // namespace

void ridge_polyline(const ByteProfile& bins, double y, const RidgeFrame& frame, std::vector<Point>& line) {
    const double span = frame.right - frame.left;
    const double ceiling = 14.0 * frame.step;
    std::array<Point, 256> profile;
    for (std::size_t j = 0; j < 256; ++j) {
        const double lift = frame.amp * bins[j];
        // A crest taller than 14 steps is clipped flat; so is one whose
        // height is not a number.
        const double height = std::isnan(lift) ? ceiling : std::min(lift, ceiling);
        // Points sit at bin centres: with left 0 and span 256, bin 0 is at x 0.5 and bin 255 at
        // 255.5.
        profile[j] = {frame.left + (static_cast<double>(j) + 0.5) * span / 256.0, y - height};
    }

    line.clear();
    line.push_back({frame.left - 0.04 * span, y});
    static constexpr double SAMPLES[3] = {0.0, 1.0 / 3.0, 2.0 / 3.0};
    // End points stand in for their missing neighbours. Each of the 255 segments gives three
    // samples and leaves out t = 1, which the next segment repeats as its t = 0. These 765,
    // profile[255] and the two baseline points make RIDGE_POINTS.
    for (std::size_t j = 0; j + 1 < 256; ++j) {
        const Point& p0 = profile[j == 0 ? 0 : j - 1];
        const Point& p1 = profile[j];
        const Point& p2 = profile[j + 1];
        const Point& p3 = profile[std::min<std::size_t>(j + 2, 255)];
        for (double t : SAMPLES) {
            line.push_back({catmull_rom(p0.x, p1.x, p2.x, p3.x, t), catmull_rom(p0.y, p1.y, p2.y, p3.y, t)});
        }
    }
    line.push_back(profile[255]);
    line.push_back({frame.right + 0.04 * span, y});
}

Ridge make_ridge(std::vector<Point> line, double y, const RidgeLook& look, render::Rgb fill, render::Rgb line_rgb) {
    Ridge ridge;
    ridge.fill = fill;
    ridge.line_rgb = line_rgb;
    // front() and back() below need at least one point.
    if (line.empty()) {
        ridge.line = std::move(line);
        return ridge;
    }
    double top = line[0].y;
    for (const Point& p : line) top = std::min(top, p.y);
    ridge.top = top;
    // A flat line would give height 0, by which the fade paint divides.
    ridge.height = std::max(y - top, 1e-6);

    // The ring is a copy because the stroke needs the line without the two lower corners. The
    // right corner comes first, so the outline doesn't cross itself.
    std::vector<std::vector<Point>> ring(1, line);
    ring[0].push_back({line.back().x, y + look.lw});
    ring[0].push_back({line.front().x, y + look.lw});
    ridge.polygon = render::ring_edges(ring);
    ridge.line = std::move(line);
    return ridge;
}

void paint_ridge(render::DrawList& list, const Ridge& ridge, const RidgeLook& look) {
    const double scale = list.canvas().scale;
    // The occluder must come first: the translucent fill then blends with the background's ramp
    // and not with the ridges behind.
    list.fill(ridge.polygon, render::BlendMode::Normal, look.occluder, 0.0f);
    list.fill(ridge.polygon, look.fill_blend,
              ridge_fade_paint(scale, ridge.top, ridge.height, ridge.fill, look.fill_alpha), 0.08f);
    list.stroke(ridge.line, look.lw / 2.0 * scale,
                render::Paint{ridge.line_rgb, 0.95f, 0.0f, render::BlendMode::Normal});
}

}  // namespace quorbel::art::strata
