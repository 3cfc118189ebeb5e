#pragma once
// A directed segment of a fill outline. Its direction carries the winding:
// an edge running down the canvas adds coverage to its right, one running up
// subtracts it, so a closed contour covers only its inside.
#include "render/point.h"

namespace quorbel::render {

struct Edge {
    Point from;
    Point to;
};

}  // namespace quorbel::render
