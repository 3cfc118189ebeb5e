#pragma once
// SHA-256 of a byte range, fed to the digest in order in pieces of at most
// 1 MiB.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "analysis/genome.h"

namespace quorbel::analysis {

using Sha256Digest = std::array<std::uint8_t, 32>;

inline constexpr std::size_t SHA256_PIECE = 1u << 20;

Sha256Digest sha256_digest(std::span<const std::uint8_t> bytes);

// Tests the flag before every piece and gives nothing once it is set, so that
// an analysis nobody waits for stops hashing (and lets go of its bytes) within
// a piece, not at the end of the file.
std::optional<Sha256Digest> sha256_digest(std::span<const std::uint8_t> bytes, CancelFlag cancel);

}  // namespace quorbel::analysis
