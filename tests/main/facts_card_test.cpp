#include "main/facts_card.h"

#include <gtest/gtest.h>

namespace quorbel::main {
namespace {

std::vector<analysis::WindowStat> windows_with(std::vector<float> entropies) {
    std::vector<analysis::WindowStat> out;
    for (float e : entropies) out.push_back(analysis::WindowStat{.entropy = e});
    return out;
}

TEST(Sparkline, FewWindowsRepeatAsSteps) {
    const auto w = windows_with({0.0f, 1.0f});
    EXPECT_EQ(sparkline_samples(w, 4.9f), (std::vector<float>{0, 0, 1, 1}));
    // Five samples over two windows: floor(i * 2 / 5) picks 0, 0, 0, 1, 1.
    EXPECT_EQ(sparkline_samples(w, 5.0f), (std::vector<float>{0, 0, 0, 1, 1}));
}

TEST(Sparkline, ManyWindowsAreAveraged) {
    const auto w = windows_with({0.0f, 0.5f, 1.0f, 1.0f, 0.25f, 0.75f});
    EXPECT_EQ(sparkline_samples(w, 3.0f), (std::vector<float>{0.25f, 1.0f, 0.5f}));
    // A width below one point still draws one sample, of every window.
    EXPECT_EQ(sparkline_samples(w, 0.3f), (std::vector<float>{3.5f / 6.0f}));
    EXPECT_EQ(sparkline_samples({}, 2.0f), (std::vector<float>{0, 0}));
}

TEST(RegionSpan, ProportionalAndAtLeastOnePointWide) {
    const std::uint64_t length = 1000;
    const auto span = [&](std::uint64_t offset, std::uint64_t size) {
        return region_span_x(analysis::Region{.name = {}, .offset = offset, .size = size}, length, 10.0f, 200.0f);
    };
    EXPECT_FLOAT_EQ(span(0, 500).x0, 10.0f);
    EXPECT_FLOAT_EQ(span(0, 500).x1, 110.0f);
    EXPECT_FLOAT_EQ(span(500, 0).x0, 110.0f);
    EXPECT_FLOAT_EQ(span(500, 0).x1, 111.0f);  // an empty region still shows
    EXPECT_FLOAT_EQ(span(999, 1).x1, 209.8f + 1.0f);
}

}  // namespace
}  // namespace quorbel::main
