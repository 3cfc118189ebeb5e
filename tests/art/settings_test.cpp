/*
 * Checks canvas sizes and names for each aspect, including values outside the enumeration.
 */
#include "art/settings.h"

#include <gtest/gtest.h>

namespace quorbel::art {
namespace {

TEST(CanvasSize, AspectsAndLongSides) {
    struct Case {
        Aspect aspect;
        std::uint64_t side;
        CanvasSize size;
    };
    // The short side is cut, not rounded: 1500 x 9 / 16 = 843.75 gives 843. An unknown aspect
    // counts as landscape.
    const Case cases[] = {
        {Aspect::Square, 1500, {1500, 1500}},    {Aspect::Portrait, 1500, {1200, 1500}},
        {Aspect::Landscape, 1500, {1500, 843}},  {Aspect::Portrait, 4096, {3276, 4096}},
        {Aspect::Landscape, 4096, {4096, 2304}}, {static_cast<Aspect>(7), 1500, {1500, 843}},
    };
    for (const Case& c : cases) EXPECT_EQ(canvas_size(c.aspect, c.side), c.size);
    EXPECT_EQ(aspect_identifier(static_cast<Aspect>(9)), "landscape");
}

}  // namespace
}  // namespace quorbel::art
