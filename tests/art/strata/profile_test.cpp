/*
 * Checks how a slice of bytes becomes a 256-bin profile and how a set of profiles yields the ridge
 * amplitude. profile_of builds a one-region genome and takes the spectrum of all of it, so
 * expected bins follow directly from the byte values given.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "art/strata/profile.h"
#include "strata_fixture.h"

namespace quorbel::art::strata {
namespace {

using test::strata_genome;

ByteProfile profile_of(const std::vector<std::uint8_t>& bytes) {
    const analysis::Genome g = strata_genome({{256 * 64}}, bytes);
    return slice_spectrum(g, 0, g.length);
}

std::size_t peak_bin(const ByteProfile& s) {
    return static_cast<std::size_t>(std::max_element(s.begin(), s.end()) - s.begin());
}

TEST(StrataProfile, ZeroBytesGiveOneCentralPeak) {
    const ByteProfile s = profile_of({0x00});
    EXPECT_EQ(peak_bin(s), 128u);
    // A single value spreads over seven bins to each side, 121 to 135 around 128, and must leave
    // exact zeros beyond.
    for (std::size_t j = 0; j < 256; ++j) {
        if (j < 121 || j > 135) {
            EXPECT_EQ(s[j], 0.0) << j;
        } else {
            EXPECT_GT(s[j], 0.0) << j;
        }
    }
}

TEST(StrataProfile, SignedAxisPutsBytesAroundTheMiddle) {
    // Bytes are read as signed and shifted by 128: 0xFF is -1 and lands in bin 127, 0xC0 is -64
    // and lands in 64.
    EXPECT_EQ(peak_bin(profile_of({0xFF})), 127u);
    EXPECT_EQ(peak_bin(profile_of({0x01})), 129u);
    EXPECT_EQ(peak_bin(profile_of({0xC0})), 64u);
    EXPECT_EQ(peak_bin(profile_of({0x40})), 192u);
}

TEST(StrataProfile, ZeroAndFfAreDamped) {
    const double zero = profile_of({0x00})[128];
    const double one = profile_of({0x01})[129];
    const double ff = profile_of({0xFF})[127];
    // Not exactly 0.55, since bins 128 and 129 sit at slightly different heights of the taper.
    EXPECT_NEAR(zero / one, 0.55, 0.002);
    EXPECT_DOUBLE_EQ(ff, zero);  // mirror images about the taper's centre
}

TEST(StrataProfile, UniformBytesAreFlatAndTaperedAtTheEnds) {
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    const ByteProfile s = profile_of(all);
    // About 0.0438. The taper leaves some 0.76 of it at bin 64 but only 0.017 at bin 0, well under
    // the 0.05 allowed below.
    const double level = 0.45 * std::pow(1.0 / 256.0, 0.42);
    EXPECT_NEAR(s[64], level * std::pow(std::sin(64.5 * M_PI / 256.0), 0.8), 1e-12);
    EXPECT_LT(s[0], 0.05 * level);
    EXPECT_LT(s[255], 0.05 * level);
    EXPECT_LT(s[128], s[110]);  // the damped 0x00 and 0xFF dip the middle
}

TEST(StrataProfile, EmptySliceIsFlatZero) {
    const analysis::Genome g = strata_genome({{1024}});
    for (double v : slice_spectrum(g, 10, 10)) EXPECT_EQ(v, 0.0);
}

TEST(StrataProfile, AmplitudeScalesTheNinetiethPercentilePeak) {
    std::vector<ByteProfile> profiles(20, ByteProfile{});
    // Peaks are stored in falling order, so the function can't rely on the input being sorted.
    for (std::size_t i = 0; i < profiles.size(); ++i) profiles[i][40] = static_cast<double>(20 - i);
    // Peaks 1..20 sorted; index min(19, 18) holds 19.
    EXPECT_DOUBLE_EQ(ridge_amplitude(profiles, 0.4, 0.01), (2.5 * 0.4 + 6.5) * 0.01 / 19.0);
    profiles.resize(3);  // peaks 18..20; index min(2, 2)
    EXPECT_DOUBLE_EQ(ridge_amplitude(profiles, 0.0, 0.01), 6.5 * 0.01 / 20.0);
    // Flat profiles do not divide by zero.
    EXPECT_DOUBLE_EQ(ridge_amplitude(std::vector<ByteProfile>(5, ByteProfile{}), 0.0, 0.01), 6.5 * 0.01 / 1e-6);
}

}  // namespace
}  // namespace quorbel::art::strata
