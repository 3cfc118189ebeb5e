/*
 * Answers whether a new disc would come too close to the strands already kept. new_collision_grid
 * sizes an empty grid, insert_strand files a strand's discs into buckets, and collision_blocked
 * searches the buckets around a position. Buckets and extents share one index and must change
 * together, because the query skips whole buckets on the word of their extent alone.
 */
#include "art/flux/collision_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/saturate.h"

namespace quorbel::art::flux {

namespace {

constexpr std::int64_t I64_MAX = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t I64_MIN = std::numeric_limits<std::int64_t>::min();

// The search window of one axis, cut to 0..count - 1; empty when lo > hi.
struct AxisRange {
    std::int64_t lo = 0;
    std::int64_t hi = -1;
};

// With centre 1, reach 2 and count 10 the window is 0..3. With centre 12 and reach 1 it is 11..9,
// which is empty, so the caller's loop does not run.
AxisRange around(std::int64_t centre, std::int64_t reach, std::uint64_t count) {
    // Bucket indices and reaches come from saturated conversions, so the
    // sums are saturated too.
    std::int64_t lo = 0;
    std::int64_t hi = 0;
    // On overflow the builtin leaves a wrapped value in lo; the sign of reach tells which end of
    // the range the true result passed.
    if (__builtin_sub_overflow(centre, reach, &lo)) lo = reach > 0 ? I64_MIN : I64_MAX;
    if (__builtin_add_overflow(centre, reach, &hi)) hi = reach > 0 ? I64_MAX : I64_MIN;
    const std::int64_t last = static_cast<std::int64_t>(count) - 1;
    return {std::max<std::int64_t>(lo, 0), std::min(hi, last)};
}

// The distance from v to the interval lo..hi (0 inside it).
double outside(double v, double lo, double hi) { return std::max({0.0, lo - v, v - hi}); }

}  // namespace

CollisionGrid new_collision_grid(const FieldBounds& bounds) {
    CollisionGrid grid;
    grid.origin_x = bounds.x0;
    grid.origin_y = bounds.y0;
    // The extra bucket takes positions on the far edge: a field 0.048 wide has ceil 2, and x at
    // its right edge falls in column 2, which needs three columns.
    grid.cols = saturating_cast<std::uint64_t>(std::ceil((bounds.x1 - bounds.x0) / COLLISION_CELL)) + 1;
    grid.rows = saturating_cast<std::uint64_t>(std::ceil((bounds.y1 - bounds.y0) / COLLISION_CELL)) + 1;
    grid.buckets.resize(grid.cols * grid.rows);
    grid.extents.resize(grid.cols * grid.rows);
    return grid;
}

BucketIndex bucket_of(const CollisionGrid& grid, double x, double y) {
    // floor, not truncation, puts a position just left of the origin in column -1 instead of
    // column 0, so insert_strand can tell that it lies outside.
    return {saturating_cast<std::int64_t>(std::floor((x - grid.origin_x) / grid.cell)),
            saturating_cast<std::int64_t>(std::floor((y - grid.origin_y) / grid.cell))};
}

// Discs outside the window are not seen. To catch every blocker, reach x cell must be at least the
// largest clearance that can occur: reach 2 covers clearances up to 0.048.
bool collision_blocked(const CollisionGrid& grid, double x, double y, double h, double separation, std::int64_t reach) {
    const BucketIndex at = bucket_of(grid, x, y);
    const AxisRange rows = around(at.row, reach, grid.rows);
    const AxisRange cols = around(at.col, reach, grid.cols);
    // A position that is not finite skips the box shortcut and goes to the disc test, where a NaN
    // compares false and so blocks nothing.
    const bool finite = std::isfinite(x) && std::isfinite(y);
    for (std::int64_t row = rows.lo; row <= rows.hi; ++row) {
        for (std::int64_t col = cols.lo; col <= cols.hi; ++col) {
            const auto index = static_cast<std::uint64_t>(row) * grid.cols + static_cast<std::uint64_t>(col);
            const std::vector<CollisionDisc>& discs = grid.buckets[index];
            if (discs.empty()) continue;
            // The answer only asks whether any disc of the window blocks, so a
            // bucket whose discs all lie too far away for even its widest one
            // to block is skipped. The box holds the centres exactly as the
            // test below reads them, and the margin covers the rounding.
            if (finite) {
                const BucketExtent& e = grid.extents[index];
                const double r = e.widest;
                // The clearance never falls as r grows, so the value for the widest disc bounds
                // that of every disc in the bucket.
                const double farthest = std::max(0.3 * std::min(r, h), separation) + (h + r) + 1e-6;
                const double dx = outside(x, e.x0, e.x1);
                const double dy = outside(y, e.y0, e.y1);
                if (dx * dx + dy * dy > farthest * farthest) continue;
            }
            for (const CollisionDisc& d : discs) {
                const auto r = static_cast<double>(d.r);
                // With h = 0.002, r = 0.004 and separation 0.0022, 30 % of the thinner is 0.0006,
                // so the separation wins and the centres must be 0.0082 apart.
                const double clearance = std::max(0.3 * std::min(r, h), separation) + (h + r);
                const double ex = x - static_cast<double>(d.x);
                const double ey = y - static_cast<double>(d.y);
                // Comparing squares saves the root; a disc exactly at the clearance does not
                // block.
                if (clearance * clearance > ex * ex + ey * ey) return true;
            }
        }
    }
    return false;
}

void insert_strand(CollisionGrid& grid, std::span<const render::Point> points, double width) {
    const auto r = static_cast<float>(0.5 * width);
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Six points record 0, 2, 4 and 5; five record 0, 2 and 4. Keeping the last point guards
        // the strand's tip.
        if (i % 2 != 0 && i + 1 != points.size()) continue;
        const render::Point& p = points[i];
        const BucketIndex at = bucket_of(grid, p.x, p.y);
        // Points outside the grid are dropped rather than moved to an edge bucket, so no query
        // finds them.
        if (at.col < 0 || at.row < 0 || static_cast<std::uint64_t>(at.col) >= grid.cols ||
            static_cast<std::uint64_t>(at.row) >= grid.rows) {
            continue;
        }
        const auto index = static_cast<std::uint64_t>(at.row) * grid.cols + static_cast<std::uint64_t>(at.col);
        std::vector<CollisionDisc>& discs = grid.buckets[index];
        const CollisionDisc d{static_cast<float>(p.x), static_cast<float>(p.y), r};
        // The box is built from the rounded float centres that the query reads back; from p.x and
        // p.y it could miss a stored centre by the rounding.
        const auto dx = static_cast<double>(d.x);
        const auto dy = static_cast<double>(d.y);
        BucketExtent& e = grid.extents[index];
        // The first disc sets the extent outright, since merging with the initial zeros would
        // stretch the box to (0, 0). The test must therefore come before push_back.
        if (discs.empty()) {
            e = {dx, dy, dx, dy, static_cast<double>(r)};
        } else {
            e = {std::min(e.x0, dx), std::min(e.y0, dy), std::max(e.x1, dx), std::max(e.y1, dy),
                 std::max(e.widest, static_cast<double>(r))};
        }
        discs.push_back(d);
    }
}

}  // namespace quorbel::art::flux
