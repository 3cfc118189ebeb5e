#include <gtest/gtest.h>

#include "art/orbit/bit_wheel.h"
#include "orbit_fixture.h"

namespace quorbel::art::orbit {
namespace {

std::vector<std::uint8_t> count_up(std::size_t n, std::uint8_t from) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(from + i);
    return v;
}

TEST(OrbitBitWheel, DigestThenEntryBytesElseTheHeadAfterSixtyFour) {
    struct Case {
        std::size_t entry;
        std::size_t head;
        std::vector<std::uint8_t> tail;  // what follows the digest
    };
    const Case cases[] = {
        {40, 200, count_up(24, 100)},  // entry bytes win, 24 at most
        {8, 200, count_up(8, 100)},    // eight entry bytes are enough
        {7, 200, count_up(24, 64)},    // fewer: the head from byte 64 on
        {0, 88, count_up(24, 64)},
        {0, 70, count_up(6, 64)},  // a short head gives what it has
        {0, 65, count_up(1, 64)},
        {0, 64, {}},  // the digest alone
        {3, 10, {}},
    };
    for (const Case& c : cases) {
        analysis::Genome g;
        for (std::uint8_t i = 0; i < 32; ++i) g.sha256[i] = static_cast<std::uint8_t>(200 + i);
        g.entry_bytes = count_up(c.entry, 100);
        g.head_bytes = count_up(c.head, 0);
        std::vector<std::uint8_t> want(g.sha256.begin(), g.sha256.end());
        want.insert(want.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(bit_wheel_bytes(g), want) << c.entry << " " << c.head;
    }
}

}  // namespace
}  // namespace quorbel::art::orbit
