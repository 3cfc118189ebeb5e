#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "art/flux/collision_grid.h"
#include "art/flux/flow.h"
#include "art/flux/tracer.h"
#include "common/hash.h"
#include "render/noise.h"

namespace quorbel::art::flux {
namespace {

// A field whose flow angle is `angle` everywhere: flat grids, no wiggle,
// and an entropy far below the turbulence gate.
FluxField constant_flow(FieldBounds bounds, double angle) {
    FluxField f;
    f.bounds = bounds;
    f.side = 64;
    f.flow_grid.assign(64 * 64, 0.0);
    f.entropy_grid.assign(64 * 64, 0.0);
    f.base_angle = angle;
    f.curl = 1.3;
    f.wiggle = 0.0;
    f.noise_seed = 99;
    return f;
}

TEST(StepRule, WidthsGiveStepTurnLimitAndStepCount) {
    struct Case {
        double width, max_length, step, turn_limit;
        std::uint64_t max_steps;
    };
    const Case cases[] = {
        {0.001, 0.7, 0.0012, 0.5, 583},
        {0.004, 0.7, 0.00168, 0.3, 416},
        {0.02, 0.7, 0.0055, 0.0055 / 0.028, 127},
        {0.0, 0.45, 0.0012, 0.5, 375},
    };
    for (const Case& c : cases) {
        const StepRule r = step_rule(c.width, c.max_length);
        EXPECT_DOUBLE_EQ(r.step, c.step) << c.width;
        EXPECT_DOUBLE_EQ(r.turn_limit, c.turn_limit) << c.width;
        EXPECT_EQ(r.max_steps, c.max_steps) << c.width;
    }
}

TEST(TurnBetween, ComparesAnglesModuloAFullCircle) {
    EXPECT_NEAR(turn_between(6.2, 0.1), 0.1831853, 1e-6);
    EXPECT_NEAR(turn_between(0.1, 6.2), 0.1831853, 1e-6);
    EXPECT_NEAR(turn_between(1.0, 1.25), 0.25, 1e-12);
    EXPECT_NEAR(turn_between(-20.0, -20.0 + 4 * 6.283185307179586 + 0.3), 0.3, 1e-9);
    EXPECT_NEAR(turn_between(0.0, 3.0), 3.0, 1e-12);
}

TEST(FlowAngle, ConstantFieldAndGatedTurbulence) {
    const FluxField flat = constant_flow({0.1, 0.1, 0.9, 1.1}, 0.7);
    EXPECT_EQ(flow_angle(flat, 0.3, 0.4), 0.7);
    EXPECT_EQ(flow_angle(flat, 0.85, 1.05), 0.7);
    // Entropy below 0.86 adds no fine noise; above it, it does.
    FluxField calm = flat;
    calm.entropy_grid.assign(64 * 64, 0.86);
    EXPECT_EQ(flow_angle(calm, 0.3, 0.4), 0.7);
    FluxField wild = flat;
    wild.entropy_grid.assign(64 * 64, 1.0);
    const double fine = flux_noise((0.3 - 0.1) / 0.8 * 5.5, (0.4 - 0.1) / 1.0 * 5.5, 99 ^ 0x5707);
    EXPECT_EQ(flow_angle(wild, 0.3, 0.4), (fine / 0.875) * 2.6 + 0.7);
    // The flow grid turns the flow by curl full turns per unit.
    FluxField turned = flat;
    turned.flow_grid.assign(64 * 64, 0.25);
    EXPECT_DOUBLE_EQ(flow_angle(turned, 0.3, 0.4), 0.7 + 1.3 * 6.283185307179586 * 0.25);
}

TEST(FluxNoise, OctavesAtRisingFrequencyWithSeedsThatWrap) {
    // Octave k samples at 2.03^k times the coordinates with seed + 40503 k,
    // the seed additions wrapping at 64 bits.
    const std::uint64_t seed = ~std::uint64_t{0} - 40000;
    const double x = 3.71, y = -1.29;
    const double expected = 0.0 + render::gradient_noise(x, y, seed) * 0.5 +
                            render::gradient_noise(x * 2.03, y * 2.03, 502) * 0.25 +
                            render::gradient_noise(x * 4.1208999999999989, y * 4.1208999999999989, 41005) * 0.125;
    EXPECT_EQ(flux_noise(x, y, seed), expected);
}

TEST(CollisionBlocked, ClearanceIsBothHalfWidthsPlusTheLargerGap) {
    const FieldBounds b{0.0, 0.0, 1.0, 1.0};
    CollisionGrid grid = new_collision_grid(b);
    EXPECT_EQ(grid.cols, 43u);  // ceil(1 / 0.024) + 1
    const std::vector<render::Point> strand = {{0.5, 0.5}};
    insert_strand(grid, strand, 0.004);  // r = 0.002
    // h 0.001, separation 0.0014: clearance 0.0014 + 0.003 = 0.0044.
    EXPECT_TRUE(collision_blocked(grid, 0.5 + 0.0043, 0.5, 0.001, 0.0014, 2));
    EXPECT_FALSE(collision_blocked(grid, 0.5 + 0.0045, 0.5, 0.001, 0.0014, 2));
    // Without separation 30 % of the thinner half-width counts: 0.0003 + 0.003.
    EXPECT_TRUE(collision_blocked(grid, 0.5, 0.5 + 0.0032, 0.001, 0.0, 2));
    EXPECT_FALSE(collision_blocked(grid, 0.5, 0.5 + 0.0034, 0.001, 0.0, 2));
    // A reach of 0 looks only at the point's own bucket.
    EXPECT_FALSE(collision_blocked(grid, 0.5 + 0.03, 0.5, 0.03, 0.0, 0));
    EXPECT_TRUE(collision_blocked(grid, 0.5 + 0.03, 0.5, 0.03, 0.0, 2));
    // Far outside the grid, or at coordinates that are not numbers, nothing.
    EXPECT_FALSE(collision_blocked(grid, -1e300, 1e300, 0.01, 0.01, 3));
    EXPECT_FALSE(collision_blocked(grid, std::nan(""), 0.5, 0.01, 0.01, 3));
    EXPECT_FALSE(collision_blocked(grid, 0.5, 0.5, 0.01, 0.01, -1));
}

// The search as the grid defines it: every recorded disc (the strands'
// even points and last points, in the grid) whose bucket lies within reach
// of the point's own, tested one by one.
struct Recorded {
    double x, y, r;
};

bool blocked_by_window(const CollisionGrid& g, const std::vector<Recorded>& discs, double x, double y, double h,
                       double separation, std::int64_t reach) {
    const BucketIndex at = bucket_of(g, x, y);
    for (const Recorded& d : discs) {
        const BucketIndex b = bucket_of(g, d.x, d.y);
        if (std::abs(b.col - at.col) > reach || std::abs(b.row - at.row) > reach) continue;
        const double r = static_cast<float>(d.r);
        const double c = std::max(0.3 * std::min(r, h), separation) + (h + r);
        const double ex = x - static_cast<float>(d.x), ey = y - static_cast<float>(d.y);
        if (c * c > ex * ex + ey * ey) return true;
    }
    return false;
}

TEST(CollisionBlocked, ReadsOnlyNearBucketsYetAnswersAsTheWholeWindow) {
    // Dense random strands of mixed widths, and queries of every size and
    // reach, near discs and between them, inside and around the field.
    std::uint64_t state = 5;
    const auto next = [&state](double lo, double hi) {
        state = splitmix64(state);
        return lo + (hi - lo) * static_cast<double>(state >> 11) * 0x1.0p-53;
    };
    CollisionGrid grid = new_collision_grid({0.08, 0.08, 0.92, 1.083});
    std::vector<Recorded> discs;
    for (int s = 0; s < 300; ++s) {
        std::vector<render::Point> strand;
        double x = next(0.0, 1.0), y = next(0.0, 1.2), a = next(0.0, 6.3);
        for (int i = 0; i < 40; ++i) {
            strand.push_back({x, y});
            a += next(-0.2, 0.2);
            x += 0.003 * std::cos(a);
            y += 0.003 * std::sin(a);
        }
        const double width = next(0.001, 0.03);
        insert_strand(grid, strand, width);
        for (std::size_t i = 0; i < strand.size(); ++i) {
            const BucketIndex b = bucket_of(grid, strand[i].x, strand[i].y);
            const bool inside = b.col >= 0 && b.row >= 0 && b.col < static_cast<std::int64_t>(grid.cols) &&
                                b.row < static_cast<std::int64_t>(grid.rows);
            if (inside && (i % 2 == 0 || i + 1 == strand.size()))
                discs.push_back({strand[i].x, strand[i].y, 0.5 * width});
        }
    }
    int blocked = 0;
    for (int q = 0; q < 20000; ++q) {
        const double x = next(0.0, 1.0), y = next(0.0, 1.2);
        const double h = next(0.0, 0.016), separation = next(0.0, 0.003);
        const std::int64_t reach = static_cast<std::int64_t>(next(0.0, 4.0));
        const bool expected = blocked_by_window(grid, discs, x, y, h, separation, reach);
        ASSERT_EQ(collision_blocked(grid, x, y, h, separation, reach), expected) << q;
        blocked += expected;
    }
    EXPECT_GT(blocked, 2000);
    EXPECT_LT(blocked, 18000);
}

TEST(InsertStrand, RecordsEvenPointsAndTheLast) {
    for (const auto& [count, expected] :
         {std::pair{5u, std::vector<double>{0, 2, 4}}, std::pair{6u, std::vector<double>{0, 2, 4, 5}},
          std::pair{1u, std::vector<double>{0}}}) {
        CollisionGrid grid = new_collision_grid({0.0, 0.0, 1.0, 1.0});
        std::vector<render::Point> strand;
        for (unsigned i = 0; i < count; ++i) strand.push_back({0.1 + 0.001 * i, 0.1});
        insert_strand(grid, strand, 0.006);
        std::vector<double> recorded;
        for (const auto& bucket : grid.buckets) {
            for (const CollisionDisc& d : bucket) {
                recorded.push_back(std::round((static_cast<double>(d.x) - 0.1) / 0.001));
                EXPECT_EQ(d.r, 0.003f);
            }
        }
        EXPECT_EQ(recorded, expected) << count;
    }
    // Points outside the grid are not recorded.
    CollisionGrid grid = new_collision_grid({0.0, 0.0, 1.0, 1.0});
    insert_strand(grid, std::vector<render::Point>{{-0.5, 0.5}, {0.5, 3.0}, {2.0, 2.0}}, 0.01);
    for (const auto& bucket : grid.buckets) EXPECT_TRUE(bucket.empty());
}

TEST(TraceStreamline, StraightStrandRunsFromItsBackwardEndThroughTheSeed) {
    const FluxField field = constant_flow({0.0, 0.0, 1.0, 1.0}, 0.7);
    const CollisionGrid grid = new_collision_grid(field.bounds);
    const auto strand = trace_streamline(field, 0.5, 0.5, 0.004, 0.0022, 0.2, grid);
    ASSERT_TRUE(strand);
    const StepRule rule = step_rule(0.004, 0.2);
    ASSERT_EQ(strand->size(), 2 * rule.max_steps + 1);
    EXPECT_EQ((*strand)[rule.max_steps], (render::Point{0.5, 0.5}));
    for (std::size_t i = 1; i < strand->size(); ++i) {
        const double dx = (*strand)[i].x - (*strand)[i - 1].x;
        const double dy = (*strand)[i].y - (*strand)[i - 1].y;
        ASSERT_NEAR(dx, std::cos(0.7) * rule.step, 1e-12) << i;
        ASSERT_NEAR(dy, std::sin(0.7) * rule.step, 1e-12) << i;
    }
}

TEST(TraceStreamline, MinimumLengthDecidesWhatIsKept) {
    // Width 0.004: step 0.00168 and minimum 0.026, so 16 points are kept
    // (0.02688) and 15 are not (0.0252). The field leaves room for 7 steps
    // backward and 7 or 8 forward, half a step clear of the edges.
    const double h = 0.002, step = 0.00168;
    for (const auto& [forward_room, kept] : {std::pair{7.5, false}, std::pair{8.5, true}}) {
        const double x = 0.5;
        const FluxField field = constant_flow({x - h - 7.5 * step, 0.0, x + h + forward_room * step, 1.0}, 0.0);
        const CollisionGrid grid = new_collision_grid(field.bounds);
        const auto strand = trace_streamline(field, x, 0.5, 0.004, 0.0022, 0.7, grid);
        EXPECT_EQ(strand.has_value(), kept) << forward_room;
        if (strand) {
            EXPECT_EQ(strand->size(), 16u);
        }
    }
    // Width 0.01 (step 0.0042, minimum 0.05) needs 12 points: 11 are too few.
    for (const auto& [room, kept] : {std::pair{5.5, false}, std::pair{6.5, true}}) {
        const FluxField field = constant_flow({0.5 - 0.005 - 5.5 * 0.0042, 0.0, 0.5 + 0.005 + room * 0.0042, 1.0}, 0.0);
        const CollisionGrid grid = new_collision_grid(field.bounds);
        EXPECT_EQ(trace_streamline(field, 0.5, 0.5, 0.01, 0.0022, 0.7, grid).has_value(), kept) << room;
    }
}

TEST(TraceStreamline, BlockedSeedAndSeedsAtTheEdge) {
    const FluxField field = constant_flow({0.0, 0.0, 1.0, 1.0}, 0.0);
    CollisionGrid grid = new_collision_grid(field.bounds);
    insert_strand(grid, std::vector<render::Point>{{0.5, 0.5}}, 0.004);
    EXPECT_FALSE(trace_streamline(field, 0.501, 0.5, 0.004, 0.0022, 0.7, grid));
    // A strand grown toward the recorded disc stops short of it.
    const auto before = trace_streamline(field, 0.45, 0.5, 0.004, 0.0022, 0.03, grid);
    ASSERT_TRUE(before);
    EXPECT_LT(before->back().x, 0.5 - 0.002 - 0.002 - 0.0022);
    // A seed closer than h to the left edge: its backward step leaves the
    // field at once, its forward half grows.
    const CollisionGrid empty = new_collision_grid(field.bounds);
    const auto edge = trace_streamline(field, 0.001, 0.5, 0.004, 0.0022, 0.1, empty);
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->front(), (render::Point{0.001, 0.5}));
    EXPECT_EQ(edge->size(), step_rule(0.004, 0.1).max_steps + 1);
}

}  // namespace
}  // namespace quorbel::art::flux
