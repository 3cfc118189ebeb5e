#pragma once
// The two seeding passes of the Flux style: every strand traced against all
// strands kept before it, wide ones first, then thin ones into the gaps.
#include <cstdint>
#include <optional>
#include <vector>

#include "art/flux/strands.h"
#include "art/style_context.h"

namespace quorbel::art::flux {

// The Flux stream's salt.
inline constexpr std::uint64_t FLUX_SALT = 241;

struct FluxStrands {
    std::vector<FluxStroke> strokes;  // first-pass strokes, then second-pass ones
    std::size_t pass1_count = 0;
    std::uint64_t traced = 0;  // seeds traced (kept or not)
};

// One stage's test point: every `every` items, before item i of n, it
// tests the cancel flag (false when set) and otherwise reports
// (i x span) / max(n, 1) + start, computed in f32.
struct StagePoints {
    std::size_t every;
    float span;
    float start;
    std::size_t n;

    bool pass(const StyleContext& ctx, std::size_t i) const;
};

// Traces both passes, reporting progress from 0.05 to 0.65; nothing when it
// sees the cancel flag (before seed 0, 256, ... of the first pass and seed
// 0, 512, ... of the second).
std::optional<FluxStrands> trace_flux_strands(const StyleContext& ctx);

}  // namespace quorbel::art::flux
