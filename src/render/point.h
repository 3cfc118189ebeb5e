#pragma once
// A position in units (one unit = the canvas's shorter side); rings and
// polylines are lists of points.

namespace quorbel::render {

struct Point {
    double x = 0.0;
    double y = 0.0;

    friend bool operator==(const Point&, const Point&) = default;
};

}  // namespace quorbel::render
