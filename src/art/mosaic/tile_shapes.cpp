/*
 * Turns a tile's marks into calls on the renderer's disc, stroke and ring fills. The outline and
 * the dotted frame go through the stroke and dot helpers, so they share their units. Points are
 * passed on in units, while a stroke's half-width is multiplied by the canvas scale on the way.
 */
#include "art/mosaic/tile_shapes.h"

#include <array>
#include <vector>

#include "render/disc.h"
#include "render/fill.h"
#include "render/stroke.h"

namespace quorbel::art::mosaic {

using render::Point;

void draw_dot(render::Canvas& canvas, double x, double y, double r, const render::Paint& paint) {
    render::fill_disc(canvas, x, y, r, paint);
}

void draw_stroke(render::Canvas& canvas, std::span<const Point> points, double k, const render::Paint& paint) {
    render::stroke_polyline(canvas, points, render::constant_half_width(k * canvas.scale), paint);
}

void fill_rect(render::Canvas& canvas, const TileRect& r, render::Rgb colour, float alpha, render::BlendMode blend,
               float grain) {
    const std::array<std::vector<Point>, 1> rings = {
        std::vector<Point>{{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}}};
    render::fill_rings(canvas, rings, blend, render::solid_paint(colour, alpha), grain);
}

void outline_rect(render::Canvas& canvas, const TileRect& r, double k, const render::Paint& paint) {
    // The first corner is repeated because the polyline closes only if its points do.
    const std::array<Point, 5> points = {Point{r.x0, r.y0}, Point{r.x1, r.y0}, Point{r.x1, r.y1}, Point{r.x0, r.y1},
                                         Point{r.x0, r.y0}};
    draw_stroke(canvas, points, k, paint);
}

void dotted_frame(render::Canvas& canvas, const TileRect& r, render::Rgb colour) {
    const double w = r.x1 - r.x0;
    const double h = r.y1 - r.y0;
    const render::Paint paint{colour, 0.9f, 0.0f, render::BlendMode::Normal};
    // d is the distance walked along the border. With w 0.03 and h 0.02, d = 0.0434 lies on the
    // right side, 0.0134 below the top; the last dot, at 0.0992 of 0.1, leaves a shorter gap
    // before the first.
    for (double d = 0.0; d < 2.0 * (w + h); d += 0.0062) {
        Point p;
        if (d < w) {
            p = {r.x0 + d, r.y0};
        } else if (d < w + h) {
            p = {r.x1, r.y0 + d - w};
        } else if (d < 2.0 * w + h) {
            p = {r.x1 - (d - w - h), r.y1};
        } else {
            p = {r.x0, r.y1 - (d - 2.0 * w - h)};
        }
        draw_dot(canvas, p.x, p.y, 0.0007, paint);
    }
}

}  // namespace quorbel::art::mosaic
