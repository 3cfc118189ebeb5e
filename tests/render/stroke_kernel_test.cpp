/*
 * Compares two implementations of the routine that measures a stroke's coverage along one pixel
 * row, portable and AVX2, and tests the simpler routine that marks a whole run as covered. Each
 * round builds a random capsule and a partly filled coverage buffer, gives both versions identical
 * copies, and requires the same return count, column list and coverage bits.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "common/hash.h"
#include "render/stroke_kernel.h"

namespace quorbel::render::detail {
namespace {

// Repeats the same sequence for the same start state. Pass it by reference, since a copy would
// hand out the same numbers again.
struct Rng {
    std::uint64_t state;
    double unit() {
        state = splitmix64(state);
        return static_cast<double>(state >> 11) * 0x1.0p-53;
    }
    double in(double lo, double hi) { return lo + (hi - lo) * unit(); }
    std::int64_t below(std::int64_t n) { return static_cast<std::int64_t>(unit() * static_cast<double>(n)); }
};

// Scratch entries as a stroke leaves them: mostly empty, some partly or
// fully covered by earlier segments.
std::vector<float> scratch(Rng& rng, std::size_t n) {
    std::vector<float> cov(n);
    for (float& c : cov) {
        const double pick = rng.unit();
        // About 60 percent empty, 20 percent full and 20 percent in between.
        c = pick < 0.6 ? 0.0f : pick < 0.8 ? 1.0f : static_cast<float>(rng.unit());
    }
    return cov;
}

// A capsule seen from one row: thin, thick, a dot, far from the origin, or
// with coordinates that are not finite.
RowMeasure random_row(Rng& rng, int kind) {
    RowMeasure m;
    const double reach = kind == 3 ? 1e7 : 80.0;
    m.p0x = rng.in(-10.0, reach);
    m.p0y = rng.in(-10.0, reach);
    const double len = kind == 2 ? 0.0 : rng.in(0.0, 60.0);
    const double angle = rng.in(0.0, 6.3);
    m.dx = len * std::cos(angle);
    m.dy = len * std::sin(angle);
    const double l2 = m.dx * m.dx + m.dy * m.dy;
    // A dot has no length, so the inverse is set to 0 in place of a division by zero.
    m.inv = l2 > 1e-12 ? 1.0 / l2 : 0.0;
    m.r0 = kind == 0 ? 0.5 : rng.in(0.5, 25.0);
    m.dr = (kind == 0 ? rng.in(0.0, 0.7) : rng.in(0.5, 25.0)) - m.r0;
    m.cy = std::floor(m.p0y + rng.in(-30.0, 30.0)) + 0.5;
    if (kind == 4) {
        const double odd[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(), 1e300};
        double* fields[] = {&m.p0x, &m.p0y, &m.dx, &m.inv, &m.r0, &m.cy};
        *fields[rng.below(6)] = odd[rng.below(4)];
    }
    // Computed last so that an odd value placed in cy or p0y carries through to this product as
    // well.
    m.ey_dy = (m.cy - m.p0y) * m.dy;
    return m;
}

TEST(StrokeKernel, FourLaneMeasuringGivesThePortableBits) {
    const MeasureRunFn avx2 = measure_run_avx2();
    if (avx2 == nullptr) GTEST_SKIP() << "no AVX2 on this processor";
    Rng rng{77};
    std::size_t fresh = 0;
    for (int round = 0; round < 20000; ++round) {
        const int kind = round % 5;
        const RowMeasure m = random_row(rng, kind);
        // Converting a NaN or a huge double to an integer is undefined, so such rows are measured
        // around column 0.
        const double anchor = std::isfinite(m.p0x) && std::abs(m.p0x) < 1e9 ? m.p0x : 0.0;
        const std::int64_t from = static_cast<std::int64_t>(std::floor(anchor)) - 40 + rng.below(60);
        const std::int64_t to = from + rng.below(70);  // runs of 1 to 70, every tail length
        const auto count = static_cast<std::size_t>(to - from + 1);
        const std::vector<float> before = scratch(rng, count);
        std::vector<float> cov_portable = before;
        std::vector<float> cov_avx2 = before;
        // With three spare entries, a store of four lanes starting at the last of count entries
        // still fits.
        std::vector<std::uint32_t> found_portable(count + 3, 0xFFFFFFFFu);
        std::vector<std::uint32_t> found_avx2(count + 3, 0xFFFFFFFFu);
        const std::size_t n_portable =
            measure_run_portable(m, from, to, cov_portable.data(), 1000, found_portable.data());
        const std::size_t n_avx2 = avx2(m, from, to, cov_avx2.data(), 1000, found_avx2.data());
        ASSERT_EQ(n_portable, n_avx2) << "round " << round;
        // Only the reported entries are compared; what lies beyond them may differ between the
        // versions.
        found_portable.resize(n_portable);
        found_avx2.resize(n_avx2);
        ASSERT_EQ(found_portable, found_avx2) << "round " << round;
        fresh += n_portable;
        for (std::size_t k = 0; k < count; ++k) {
            // As bits, equal NaNs match and 0.0 differs from -0.0, neither of which holds for a
            // float comparison.
            ASSERT_EQ(std::bit_cast<std::uint32_t>(cov_portable[k]), std::bit_cast<std::uint32_t>(cov_avx2[k]))
                << "round " << round << " column " << from + static_cast<std::int64_t>(k);
        }
    }
    EXPECT_GT(fresh, 20000u);  // the runs cross real outlines, not only empty space
}

TEST(StrokeKernel, CoveringMarksEveryEntryAndReportsTheEmptyOnesInOrder) {
    Rng rng{5};
    // For groups of four, these are tails alone (1 and 3), one full group, a group with a tail,
    // and sixteen groups.
    for (std::size_t count : {1u, 3u, 4u, 7u, 64u}) {
        std::vector<float> cov = scratch(rng, count);
        std::vector<std::uint32_t> expected;
        for (std::size_t k = 0; k < count; ++k) {
            // The list must be built first, because cover_run overwrites the zeros it depends on.
            if (cov[k] == 0.0f) expected.push_back(static_cast<std::uint32_t>(500 + k));
        }
        std::vector<std::uint32_t> found(count + 3);
        found.resize(cover_run(static_cast<std::int64_t>(count), cov.data(), 500, found.data()));
        EXPECT_EQ(found, expected) << count;
        EXPECT_EQ(cov, std::vector<float>(count, 1.0f)) << count;
    }
}

}  // namespace
}  // namespace quorbel::render::detail
