/*
 * Paints the logo from geometry given in a unit square, which mapped places on the canvas as (x0,
 * y0) + side * p. paint_logo_mark lays down the optional squircle first and then walks the cell
 * grid, drawing lit cells in ramp colours and, if asked, faint dots between them. render_logo
 * paints the mark on an opaque canvas, paints the squircle again as a white mask on a second one,
 * and joins the two into RGBA bytes. Colours are defined in OKLCH but mixed as Rgb.
 */
#include "logo/logo.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "art/palette.h"
#include "render/disc.h"
#include "render/edge.h"
#include "render/fill.h"
#include "render/splat.h"

namespace quorbel::logo {

using render::Point;
using render::Rgb;

// A capital Q drawn in cells: an oval ring over rows 0..6 and columns 0..5,
// crossed at its lower right by the tail, which leaves it at row 7. Listed
// row by row.
const LogoCell LOGO_LETTER[LOGO_LIT_CELLS] = {
    {0, 1}, {0, 2}, {0, 3}, {0, 4},  //  .####.
    {1, 0}, {1, 5},                  //  #....#
    {2, 0}, {2, 5},                  //  #....#
    {3, 0}, {3, 5},                  //  #....#
    {4, 0}, {4, 3}, {4, 5},          //  #..#.#
    {5, 0}, {5, 4}, {5, 5},          //  #...##
    {6, 1}, {6, 2}, {6, 3}, {6, 4},  //  .####.
    {7, 5},                          //  .....#
};

namespace {

// The pitch, grid origin and radii are fractions of the unit square, so the mark keeps its
// proportions at any side.
constexpr double PITCH = 0.084;
constexpr double GRID_X = 0.254;
constexpr double GRID_Y = 0.122;
constexpr double SQUIRCLE_RADIUS = 0.47;
constexpr double CELL_RADIUS = 0.0336;  // 0.4 of the pitch
constexpr float DOT_OPACITY = 0.16f;

struct Oklch {
    double L, C, h;
};

constexpr Oklch BACKGROUND{0.2, 0.035, 270};
constexpr Oklch GRADIENT_TOP{0.25, 0.04, 275};
constexpr Oklch GRADIENT_BOTTOM{0.14, 0.03, 265};
constexpr Oklch RAMP[6] = {{0.86, 0.15, 88}, {0.76, 0.16, 55},  {0.68, 0.19, 15},
                           {0.6, 0.2, 305},  {0.62, 0.17, 262}, {0.82, 0.12, 215}};
constexpr Oklch DOT{0.97, 0.012, 85};

Rgb rgb_of(Oklch c) { return art::oklch_to_rgb(c.L, c.C, c.h); }

// +1 for +0 and positive values, -1 for -0 and negative ones.
double sign_of(double v) { return std::signbit(v) ? -1.0 : 1.0; }

// The rows and columns of the border around the letter, such as -1, simply match no entry.
bool is_lit(int row, int column) {
    return std::ranges::any_of(LOGO_LETTER, [&](LogoCell cell) { return cell.row == row && cell.column == column; });
}

Rgb mix(Rgb a, Rgb b, float f) { return {a.r + f * (b.r - a.r), a.g + f * (b.g - a.g), a.b + f * (b.b - a.b)}; }

// The ramp colour of lit cell (r, c).
Rgb ramp_colour(int row, int column) {
    // 8.75 is the value of 5 * 0.55 + 8 * 0.75, so the ramp would end at row 8, column 5. The tail
    // cell (7, 5) gives 8.0 / 8.75 = 0.914, hence t = 4.57, k = 4 and f = 0.57.
    const double l = (column * 0.55 + row * 0.75) / 8.75;
    const double t = std::clamp(l, 0.0, 1.0) * 5.0;
    // The cap at 4 keeps RAMP[k + 1] inside the six stops when t is exactly 5.
    const int k = std::min(static_cast<int>(std::floor(t)), 4);
    const float f = static_cast<float>(t - k);
    // Both stops are converted before mixing. Mixing the hue numbers instead would sweep from 15
    // to 305 through all the hues between.
    return mix(rgb_of(RAMP[k]), rgb_of(RAMP[k + 1]), f);
}

std::vector<Point> mapped(std::vector<Point> points, double x0, double y0, double side) {
    for (Point& p : points) p = {x0 + side * p.x, y0 + side * p.y};
    return points;
}

std::vector<Point> squircle_ring() { return superellipse_points(256, 5, 0.5, 0.5, SQUIRCLE_RADIUS); }

std::vector<render::Edge> closed_ring_edges(std::span<const Point> ring) {
    std::vector<render::Edge> edges;
    edges.reserve(ring.size());
    // The modulo joins the last point back to the first. An empty ring gives no edges, as the loop
    // body never runs.
    for (std::size_t i = 0; i < ring.size(); ++i) edges.push_back({ring[i], ring[(i + 1) % ring.size()]});
    return edges;
}

// Adding 0.5 rounds to the nearest byte: 0.5 becomes 128. The clamp comes first so that the cast
// stays within 0..255.
std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

// Raising |cos| and |sin| to 2 / exponent puts each point on the curve, and sign_of restores the
// quadrant that abs removed. With exponent 4 at 45 degrees both offsets are 0.841 of the radius,
// and 0.841^4 is one half, so the two terms add up to 1.
std::vector<Point> superellipse_points(std::uint64_t count, double exponent, double cx, double cy, double radius) {
    std::vector<Point> points;
    points.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        const double theta = (static_cast<double>(i) * 2.0 * std::numbers::pi) / static_cast<double>(count);
        const double c = std::cos(theta);
        const double s = std::sin(theta);
        points.push_back({cx + std::pow(std::abs(c), 2.0 / exponent) * (radius * sign_of(c)),
                          cy + std::pow(std::abs(s), 2.0 / exponent) * (radius * sign_of(s))});
    }
    return points;
}

render::PaintSample LogoGradientPaint::operator()(double, double py) const {
    // py arrives in pixels, so it is divided by scale before y0 and side, which are in canvas
    // units, apply. With scale 192, y0 0 and side 1, pixel 48 gives t = 0.25. side must not be
    // zero.
    const float t = static_cast<float>(std::clamp((py / scale - y0) / side, 0.0, 1.0));
    return {mix(top, bottom, t), 1.0f};
}

LogoGradientPaint logo_gradient_paint(double scale, double y0, double side, Rgb top, Rgb bottom) {
    return {scale, y0, side, top, bottom};
}

void paint_logo_mark(render::Canvas& canvas, double x0, double y0, double side, bool squircle, bool detail) {
    if (squircle) {
        const std::vector<std::vector<Point>> rings{mapped(squircle_ring(), x0, y0, side)};
        render::fill_rings(canvas, rings, render::BlendMode::Normal,
                           logo_gradient_paint(canvas.scale, y0, side, rgb_of(GRADIENT_TOP), rgb_of(GRADIENT_BOTTOM)),
                           0.0f);
    }
    const Rgb dot = rgb_of(DOT);
    for (int r = -1; r <= 9; ++r) {
        // The loops go one step past the grid for the dots. Columns -1 and 6 lie at x 0.212 and
        // 0.8 and get dots, while rows -1 and 9 lie at y 0.08 and 0.92 and fail the range test
        // below.
        for (int c = -1; c <= 6; ++c) {
            const double x = (c + 0.5) * PITCH + GRID_X;
            const double y = (r + 0.5) * PITCH + GRID_Y;
            if (is_lit(r, c)) {
                const std::vector<Point> cell = mapped(superellipse_points(64, 4, x, y, CELL_RADIUS), x0, y0, side);
                render::fill_edges(canvas, closed_ring_edges(cell), render::BlendMode::Normal,
                                   render::solid_paint(ramp_colour(r, c), 1.0f), 0.0f);
            } else if (detail && x >= 0.1 && x < 0.9 && y >= 0.1 && y < 0.9) {
                // The dot's radius in pixels: about 1.05 for a mark 192 pixels wide.
                const double o = side * PITCH * 0.065 * canvas.scale;
                const double px = (x * side + x0) * canvas.scale;
                const double py = (y * side + y0) * canvas.scale;
                if (o < 0.5) {
                    // A dot less than a pixel across is splatted as a point, its opacity scaled by
                    // its area so that it fades as it shrinks.
                    const float area = static_cast<float>(o * std::numbers::pi * o);
                    render::splat_point(canvas, px, py, render::Paint{dot, area * DOT_OPACITY});
                } else {
                    render::raster_annulus(canvas, px, py, 0.0, o, render::Paint{dot, DOT_OPACITY});
                }
            }
        }
    }
}

std::vector<std::uint8_t> render_logo(std::uint32_t size) {
    render::Canvas art(size, size, rgb_of(BACKGROUND));
    art.seed = 24301;
    paint_logo_mark(art, 0, 0, 1, true, size > 95);

    render::Canvas mask(size, size, Rgb{0, 0, 0});
    // This must stay the same outline that paint_logo_mark fills at origin 0 and side 1, or the
    // transparency would not line up with the painted edge.
    const std::vector<std::vector<Point>> rings{squircle_ring()};
    render::fill_rings(mask, rings, render::BlendMode::Normal, render::solid_paint(Rgb{1, 1, 1}, 1.0f), 0.0f);

    // Starting the product with size_t keeps it from being computed in 32 bits.
    std::vector<std::uint8_t> rgba(std::size_t{size} * size * 4);
    for (std::size_t i = 0; i < art.pixels.size(); ++i) {
        rgba[i * 4 + 0] = to_byte(art.pixels[i].r);
        rgba[i * 4 + 1] = to_byte(art.pixels[i].g);
        rgba[i * 4 + 2] = to_byte(art.pixels[i].b);
        // The mask is white on black, so its red channel is the coverage. The colours are not
        // multiplied by it, which keeps the alpha straight.
        rgba[i * 4 + 3] = to_byte(mask.pixels[i].r);
    }
    return rgba;
}

}  // namespace quorbel::logo
