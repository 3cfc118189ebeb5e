/*
 * Compares compute_features with values worked out by hand, first on a small fixture with round
 * shares, then on inputs that push the results to their limits, wrap a count or leave the lists
 * empty.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/features.h"

namespace quorbel::analysis {
namespace {

TEST(Features, FormulasOnASmallFixture) {
    std::vector<WindowStat> windows(2);
    // The mean is 0.5 and each window lies 0.25 from it, which is the deviation tripled in the
    // spread below.
    windows[0].entropy = 0.25f;
    windows[1].entropy = 0.75f;
    const std::vector<Region> regions = {{"a", 0, 600, RegionKind::Code}, {"b", 600, 400, RegionKind::Data}};
    const std::vector<Library> libraries = {{"x", 0}, {"y", 2}};
    // The counts add up to the size of 1000 passed below, so each share is its count over 1000;
    // printable is (50 + 250) / 1000.
    ByteHistogram histogram{};
    histogram[0] = 100;  // zero
    histogram[9] = 50;   // printable: tab
    histogram['A'] = 250;
    histogram[127] = 100;  // neither printable nor high
    histogram[200] = 500;  // high
    const Features f = compute_features({windows, regions, libraries, &histogram, 1000, 3, 0.125});
    EXPECT_DOUBLE_EQ(f.entropy, 0.5);
    EXPECT_DOUBLE_EQ(f.entropy_spread, 0.75);  // 3 x 0.25
    EXPECT_DOUBLE_EQ(f.code_share, 0.6);
    EXPECT_DOUBLE_EQ(f.printable_share, 0.3);
    EXPECT_DOUBLE_EQ(f.zero_share, 0.1);
    EXPECT_DOUBLE_EQ(f.high_share, 0.5);
    EXPECT_DOUBLE_EQ(f.repeat_share, 0.125);
    // Two regions count as 1 + 2 inside the logarithm, so no regions give log 1 = 0.
    EXPECT_DOUBLE_EQ(f.region_richness, std::log(3.0) / std::log(64.0));
    EXPECT_DOUBLE_EQ(f.size_scale, 0.0);
    EXPECT_DOUBLE_EQ(f.import_richness, std::log(4.0) / std::log(3000.0));  // 1 + max(0,1) + 2
    EXPECT_DOUBLE_EQ(f.string_density, 3.0 / 12.0);                         // L / 1024 < 1
}

TEST(Features, LimitsAndWrapping) {
    // The deviation is 0.5, and three times that is 1.5, which is cut to 1.
    const std::vector<WindowStat> windows = {WindowStat{.entropy = 0.0f}, WindowStat{.entropy = 1.0f}};
    // 1 + 80 regions exceed the 64 that already give 1, so this result is cut as well.
    const std::vector<Region> regions(80);
    // The function total wraps to 0 as a 32-bit count.
    const std::vector<Library> libraries = {{"a", 0xFFFFFFFFu}, {"b", 1}};
    ByteHistogram histogram{};
    histogram[1] = 1'000'000'000;
    const Features f = compute_features({windows, regions, libraries, &histogram, 1'000'000'000, 50'000'000, 0});
    EXPECT_DOUBLE_EQ(f.entropy_spread, 1.0);
    EXPECT_DOUBLE_EQ(f.region_richness, 1.0);
    EXPECT_DOUBLE_EQ(f.size_scale, 1.0);
    EXPECT_DOUBLE_EQ(f.import_richness, 0.0);
    EXPECT_DOUBLE_EQ(f.string_density, 1.0);
    EXPECT_DOUBLE_EQ(f.printable_share, 0.0);

    // Empty lists must give 0 rather than a division by zero windows.
    const Features none = compute_features({{}, {}, {}, &histogram, 1, 0, 0});
    EXPECT_DOUBLE_EQ(none.entropy, 0.0);
    EXPECT_DOUBLE_EQ(none.region_richness, 0.0);
    EXPECT_DOUBLE_EQ(none.size_scale, 0.0);
}

}  // namespace
}  // namespace quorbel::analysis
