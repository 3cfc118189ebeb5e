#pragma once
// The odd multipliers that spread a grid position's column and row before
// they are mixed into one splitmix64 hash: the paper grain, the dither noise
// and the gradient-noise corners all hash positions this way.
#include <cstdint>

namespace quorbel::render {

inline constexpr std::uint64_t POSITION_X_MULTIPLIER = 0x9E3779B97F4A7C15ULL;
inline constexpr std::uint64_t POSITION_Y_MULTIPLIER = 0xC2B2AE3D27D4EB4FULL;

}  // namespace quorbel::render
