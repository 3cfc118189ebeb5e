#pragma once
// The application's logo, painted with the artworks' own rasteriser at any
// size: a squircle with a dark vertical gradient carrying a capital Q of
// small rounded cells in a warm-to-cool ramp, with faint dots on the unlit
// grid positions at larger sizes.
//
//   render_logo(size)                   size x size RGBA, straight alpha
//   paint_logo_mark(canvas, ...)        the mark into a square of a canvas
//   superellipse_points(...)            |x - cx|^n + |y - cy|^n = r^n, clockwise
//   logo_gradient_paint(...)            the squircle's vertical gradient
#include <cstdint>
#include <vector>

#include "render/canvas.h"
#include "render/fill_paint.h"
#include "render/point.h"

namespace quorbel::logo {

std::vector<std::uint8_t> render_logo(std::uint32_t size);

// The mark's unit square lands at (x0, y0) + side * p, in canvas units.
void paint_logo_mark(render::Canvas& canvas, double x0, double y0, double side, bool squircle, bool detail);

// count points with increasing angle from 0, clockwise on a y-down canvas.
std::vector<render::Point> superellipse_points(std::uint64_t count, double exponent, double cx, double cy,
                                               double radius);

// top at y0 to bottom at y0 + side (units), whatever x is.
struct LogoGradientPaint {
    double scale = 1;
    double y0 = 0;
    double side = 1;
    render::Rgb top;
    render::Rgb bottom;

    render::PaintSample operator()(double, double py) const;
};

LogoGradientPaint logo_gradient_paint(double scale, double y0, double side, render::Rgb top, render::Rgb bottom);

// The lit positions of the 11 x 8 cell grid (row r 0..8, column c 0..5).
struct LogoCell {
    int row = 0;
    int column = 0;
};
inline constexpr std::size_t LOGO_LIT_CELLS = 21;
extern const LogoCell LOGO_LETTER[LOGO_LIT_CELLS];

}  // namespace quorbel::logo
