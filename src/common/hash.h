#pragma once
// Seed and hash mixing shared by the analysis, the rasteriser and the art.
#include <cstdint>
#include <span>
#include <string_view>

namespace quorbel {

// SplitMix64 finaliser of (key + golden gamma).
constexpr std::uint64_t splitmix64(std::uint64_t key) {
    std::uint64_t z = key + 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

constexpr std::uint64_t FNV1A_OFFSET = 0xcbf29ce484222325ULL;
constexpr std::uint64_t FNV1A_PRIME = 0x100000001b3ULL;

// 64-bit FNV-1a over bytes.
constexpr std::uint64_t fnv1a64(std::span<const std::uint8_t> bytes) {
    std::uint64_t h = FNV1A_OFFSET;
    for (std::uint8_t b : bytes) {
        h ^= b;
        h *= FNV1A_PRIME;
    }
    return h;
}

constexpr std::uint64_t fnv1a64(std::string_view text) {
    std::uint64_t h = FNV1A_OFFSET;
    for (char c : text) {
        h ^= static_cast<std::uint8_t>(c);
        h *= FNV1A_PRIME;
    }
    return h;
}

}  // namespace quorbel
