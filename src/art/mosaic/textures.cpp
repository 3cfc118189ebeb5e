/*
 * Fills one tile with marks, turning its window statistics into counts, spacings, lengths and
 * angles. Each painter works out its geometry from the inset rectangle, in units, and hands dots
 * and strokes to the tile_shapes helpers; the small corner sector goes to the ring fill directly.
 * The only state carried from one call to the next is the position of the random stream. The text
 * and speckle painters advance it by an amount that depends on the tile, so a change to one tile's
 * draws alters the tiles painted after it.
 */
#include "art/mosaic/textures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "art/mosaic/tile_shapes.h"
#include "common/saturate.h"
#include "render/arc_band.h"
#include "render/fill.h"

namespace quorbel::art::mosaic {

namespace {

using render::Point;
using std::numbers::pi;

double width_of(const TileRect& r) { return r.x1 - r.x0; }
double height_of(const TileRect& r) { return r.y1 - r.y0; }

// The part of the line p + t d inside the rectangle (slab clipping), or
// nothing when it misses it.
std::optional<std::pair<Point, Point>> clip_line(Point p, Point d, const TileRect& r) {
    // The line has no ends, so the interval starts unbounded and each pair of sides narrows it.
    double t_lo = -std::numeric_limits<double>::infinity();
    double t_hi = std::numeric_limits<double>::infinity();
    const auto slab = [&](double origin, double dir, double lo, double hi) {
        // A line almost parallel to these sides would divide by nearly zero; it lies between them
        // for its whole length or misses the rectangle.
        if (std::abs(dir) < 1e-12) return origin >= lo && origin <= hi;
        const double ta = (lo - origin) / dir;
        const double tb = (hi - origin) / dir;
        // A negative direction meets the high side first, so the two crossings are sorted before
        // they narrow the interval.
        t_lo = std::max(t_lo, std::min(ta, tb));
        t_hi = std::min(t_hi, std::max(ta, tb));
        return true;
    };
    if (!slab(p.x, d.x, r.x0, r.x1) || !slab(p.y, d.y, r.y0, r.y1)) return std::nullopt;
    // A line that only touches a corner leaves an interval of no length and counts as a miss.
    if (!(t_lo < t_hi)) return std::nullopt;
    return std::pair{Point{p.x + t_lo * d.x, p.y + t_lo * d.y}, Point{p.x + t_hi * d.x, p.y + t_hi * d.y}};
}

}  // namespace

void paint_text_lines(render::Canvas& canvas, const analysis::Genome& genome, const MosaicTile& tile,
                      const TileRect& inner, render::Rgb text_colour, ArtRng& stream) {
    constexpr double pitch = 0.0072;
    const double g = std::min(0.12 * std::min(width_of(inner), height_of(inner)), 0.01);
    // A 0.05 by 0.05 rectangle has a margin of 0.006, which leaves room for 5 lines; a very flat
    // one still gets one.
    const std::uint64_t lines =
        std::max<std::uint64_t>(saturating_cast<std::uint64_t>((inner.y1 - g - (inner.y0 + g)) / pitch), 1);
    const auto count = static_cast<double>(lines);
    const auto len = static_cast<double>(tile.end - tile.start);
    const render::Paint paint{text_colour, 0.85f, 0.0f, render::BlendMode::Normal};
    for (std::uint64_t j = 0; j < lines; ++j) {
        const auto jf = static_cast<double>(j);
        const std::uint64_t a = tile.start + saturating_cast<std::uint64_t>(jf / count * len);
        const std::uint64_t b = tile.start + saturating_cast<std::uint64_t>((jf + 1.0) / count * len);
        const double p = window_mean(windows_under(genome, a, b), &analysis::WindowStat::printable_share);
        const double y = inner.y0 + g + (jf + 0.5) * pitch;
        // Even a line without printable bytes keeps a quarter of the width; a share of 0.6 reaches
        // 0.25 + 0.45 = 0.70 of it.
        const double e = inner.x0 + g + (0.25 + 0.75 * std::clamp(p, 0.0, 1.0)) * (inner.x1 - inner.x0 - 2.0 * g);
        double x = inner.x0 + g;
        // A rest of 0.004 or less is left blank rather than filled with a sliver, and the last
        // word is cut at the line's end.
        while (e - 0.004 > x) {
            const double l = std::min(e - x, 0.008 + 0.024 * stream.next_f64());
            const std::array<Point, 2> word = {Point{x, y}, Point{x + l, y}};
            draw_stroke(canvas, word, 0.00105, paint);
            x += l + 0.0045;
        }
    }
}

void paint_speckles(render::Canvas& canvas, const TileRect& inner, const TileStats& s, const TexturePen& pen,
                    ArtRng& stream) {
    const double w = width_of(inner);
    const double h = height_of(inner);
    // A 0.1 by 0.1 rectangle at entropy 0.95 gets about 494 dots; the cap bounds the work for a
    // huge tile.
    const std::uint64_t count = saturating_cast<std::uint64_t>(std::min(w * h * 52000.0 * s.entropy, 60000.0));
    const render::Paint paint{pen.colour, 0.8f, 0.0f, pen.blend};
    for (std::uint64_t i = 0; i < count; ++i) {
        // The draws go x, y, radius; reordering them would change the picture for the same stream.
        const double x = inner.x0 + stream.next_f64() * w;
        const double y = inner.y0 + stream.next_f64() * h;
        const double r = 0.0005 + 0.0008 * stream.next_f64();
        draw_dot(canvas, x, y, r, paint);
    }
}

void paint_hatching(render::Canvas& canvas, const TileRect& inner, const TileStats& s, const TexturePen& pen) {
    const double w = width_of(inner);
    const double h = height_of(inner);
    // A direction of 0.5 radians is 1.91 steps of 15 degrees, so it snaps to 2 steps, or 30
    // degrees.
    const double phi = std::round(s.direction / (pi / 12.0)) * pi / 12.0;
    const double sp = 0.0042 + 0.0075 * std::clamp(1.0 - s.entropy, 0.0, 1.0);
    const Point q{(inner.x0 + inner.x1) / 2.0, (inner.y0 + inner.y1) / 2.0};
    // One step from line to line: at right angles to d, with the spacing as its length.
    const Point v{-std::sin(phi) * sp, std::cos(phi) * sp};
    const Point d{std::cos(phi), std::sin(phi)};
    // Half the diagonal is the farthest a corner lies from the centre, so n lines on either side
    // cover the rectangle at any angle. For 0.03 by 0.04 and a spacing of 0.0057, n is 5;
    // candidates that miss are dropped below.
    const std::int64_t n = saturating_cast<std::int64_t>(std::ceil(std::sqrt(w * w + h * h) * 0.5 / sp));
    const render::Paint paint{pen.colour, 0.95f, 0.0f, pen.blend};
    for (std::int64_t k = -n; k <= n; ++k) {
        const auto kf = static_cast<double>(k);
        const auto segment = clip_line({q.x + kf * v.x, q.y + kf * v.y}, d, inner);
        if (!segment) continue;
        const std::array<Point, 2> points = {segment->first, segment->second};
        draw_stroke(canvas, points, 0.00065, paint);
    }
}

void paint_corner_arcs(render::Canvas& canvas, const TileRect& inner, const TileStats& s, const TexturePen& pen) {
    // The corner the mean direction points to; the arcs open into the tile.
    const std::int64_t quadrant = saturating_cast<std::int64_t>((s.direction + pi) / (2.0 * pi) * 4.0) & 3;
    // The order matches the quadrant: the quarter turn that starts at quadrant times 90 degrees
    // opens inward from that corner. Direction 0 gives quadrant 2, and pi gives 4, which the mask
    // wraps to 0, the same corner as -pi.
    const std::array<Point, 4> corners = {Point{inner.x0, inner.y0}, Point{inner.x1, inner.y0},
                                          Point{inner.x1, inner.y1}, Point{inner.x0, inner.y1}};
    const Point c = corners[static_cast<std::size_t>(quadrant)];
    const double a0 = static_cast<double>(quadrant) * pi / 2.0;
    // The shorter side is the largest radius, so no arc's centre line leaves the rectangle.
    const double m = std::min(width_of(inner), height_of(inner));
    const std::int64_t b = saturating_cast<std::int64_t>(10.0 * s.entropy + 4.0);
    const render::Paint paint{pen.colour, 0.9f, 0.0f, pen.blend};
    std::array<Point, 49> arc;
    for (std::int64_t i = 1; i <= b; ++i) {
        const double radius = static_cast<double>(i) * m / static_cast<double>(b);
        for (std::size_t k = 0; k < arc.size(); ++k) {
            // 49 points make 48 steps, so both ends of the quarter turn are included.
            const double angle = a0 + static_cast<double>(k) * (pi / 2.0) / 48.0;
            arc[k] = {c.x + radius * std::cos(angle), c.y + radius * std::sin(angle)};
        }
        draw_stroke(canvas, arc, i % 3 == 0 ? 0.0013 : 0.0006, paint);
    }
    const std::array<std::vector<Point>, 1> sector = {render::arc_band(c.x, c.y, 0.0, 0.16 * m, a0, a0 + pi / 2.0, 16)};
    render::fill_rings(canvas, sector, pen.blend, render::solid_paint(pen.colour, 0.95f), 0.0f);
}

void paint_dot_grid(render::Canvas& canvas, const TileRect& inner, const TileStats& s, const TexturePen& pen) {
    constexpr double pitch = 0.0085;
    const double w = width_of(inner);
    const double h = height_of(inner);
    const std::uint64_t nx = std::max<std::uint64_t>(saturating_cast<std::uint64_t>(std::floor(w / pitch)), 1);
    const std::uint64_t ny = std::max<std::uint64_t>(saturating_cast<std::uint64_t>(std::floor(h / pitch)), 1);
    // The width left over is split between both sides, and half a pitch more reaches the first
    // dot's centre. A width of 0.03 holds 3 columns and starts at 0.0065; one below the pitch
    // makes the leftover negative, which puts its single dot exactly in the middle.
    const double left = inner.x0 + (w - static_cast<double>(nx) * pitch) / 2.0 + 0.00425;
    const double top = inner.y0 + (h - static_cast<double>(ny) * pitch) / 2.0 + 0.00425;
    // At entropy 1 the radius is 0.95 of half the pitch, so neighbouring dots stay apart.
    const double r = (0.25 + 0.7 * s.entropy) * 0.00425;
    const render::Paint paint{pen.colour, 0.95f, 0.0f, pen.blend};
    for (std::uint64_t row = 0; row < ny; ++row) {
        const double y = top + static_cast<double>(row) * pitch;
        for (std::uint64_t col = 0; col < nx; ++col) {
            draw_dot(canvas, left + static_cast<double>(col) * pitch, y, r, paint);
        }
    }
}

}  // namespace quorbel::art::mosaic
