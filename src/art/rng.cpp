/*
 * Turns 64-bit seeds into repeatable random streams. A seed is spread over four state words, each
 * draw steps them, and sub-streams are seeded from a hash of the master's state and a salt.
 */
#include "art/rng.h"

#include <bit>

#include "common/hash.h"

namespace quorbel::art {

std::uint64_t mix_seed(std::uint64_t a, std::uint64_t b) { return splitmix64(std::rotl(splitmix64(a), 17) ^ b); }

std::uint64_t ArtRng::next_u64() {
    const std::uint64_t result = std::rotl(s[1] * 5, 7) * 9;
    // Saved before s[1] changes; the in-place updates below depend on their order.
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = std::rotl(s[3], 45);
    return result;
}

double ArtRng::next_f64() { return static_cast<double>(next_u64() >> 11) * 0x1.0p-53; }

ArtRng seed_art_rng(std::uint64_t h) {
    constexpr std::uint64_t G = 0x9E3779B97F4A7C15ULL;
    ArtRng rng;
    for (std::uint64_t k = 0; k < 4; ++k) rng.s[k] = splitmix64(h + (k + 1) * G);
    if ((rng.s[0] | rng.s[1] | rng.s[2] | rng.s[3]) == 0) rng.s[0] = 1;
    return rng;
}

// Reads the master's current state, so drawing from the master first changes the streams derived
// afterwards.
ArtRng derive_stream(const ArtRng& master, std::uint64_t salt) {
    return seed_art_rng(mix_seed(salt, master.s[0] ^ master.s[2]));
}

}  // namespace quorbel::art
