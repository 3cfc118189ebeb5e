#pragma once
// The art's random streams: xoshiro256** seeded through SplitMix64, and the
// seed mixer that forms the master seed and the palette hue.
#include <array>
#include <cstdint>

namespace quorbel::art {

// splitmix64(rotl64(splitmix64(a), 17) XOR b).
std::uint64_t mix_seed(std::uint64_t a, std::uint64_t b);

// xoshiro256**; the state is never all zero.
struct ArtRng {
    std::array<std::uint64_t, 4> s{};

    std::uint64_t next_u64();
    // A uniform value in [0, 1): the top 53 bits of next_u64.
    double next_f64();
};

// s_k = splitmix64(h + (k + 1) x 0x9E3779B97F4A7C15), s0 = 1 if all are zero.
ArtRng seed_art_rng(std::uint64_t h);

// A sub-stream for one salt. The master is not advanced, so derived streams
// depend neither on each other nor on the order they are taken in.
ArtRng derive_stream(const ArtRng& master, std::uint64_t salt);

}  // namespace quorbel::art
