#pragma once
// The strands already placed, as discs in a uniform bucket grid over the
// field, so that a new strand can keep its distance from all of them by
// looking only at the buckets around it.
#include <cstdint>
#include <span>
#include <vector>

#include "art/flux/flux_field.h"
#include "render/point.h"

namespace quorbel::art::flux {

inline constexpr double COLLISION_CELL = 0.024;

// One recorded point of a placed strand; r is half the strand's width.
struct CollisionDisc {
    float x = 0;
    float y = 0;
    float r = 0;
};

// What a bucket's discs span: the box of their centres and the largest r,
// so that a query can tell that none of them comes near it.
struct BucketExtent {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    double widest = 0;
};

struct CollisionGrid {
    std::vector<std::vector<CollisionDisc>> buckets;  // cols x rows, index row x cols + col
    double cell = COLLISION_CELL;
    double origin_x = 0;
    double origin_y = 0;
    std::uint64_t cols = 0;             // ceil(field width / cell) + 1
    std::uint64_t rows = 0;             // ceil(field height / cell) + 1
    std::vector<BucketExtent> extents;  // per bucket; meaningful once it holds a disc
};

struct BucketIndex {
    std::int64_t col = 0;
    std::int64_t row = 0;
};

// An empty grid over the field rectangle.
CollisionGrid new_collision_grid(const FieldBounds& bounds);

// The bucket of a position, saturating (a value that is not a number gives 0).
BucketIndex bucket_of(const CollisionGrid& grid, double x, double y);

// Whether a disc of radius h at (x, y) comes closer to a recorded disc than
// the larger of `separation` and 30 % of the thinner half-width, searching
// `reach` buckets around it.
bool collision_blocked(const CollisionGrid& grid, double x, double y, double h, double separation, std::int64_t reach);

// Records a kept strand: its even-numbered points and its last one.
void insert_strand(CollisionGrid& grid, std::span<const render::Point> points, double width);

}  // namespace quorbel::art::flux
