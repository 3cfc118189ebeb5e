#pragma once
// The eleven features of a genome: each a number in 0..1 that summarises one
// side of the input for the art (how random, how varied, how much code, text,
// zeros, high bytes, repetition, structure, size, imports and strings).
#include <cstdint>
#include <span>

#include "analysis/genome.h"

namespace quorbel::analysis {

struct FeatureInputs {
    std::span<const WindowStat> windows;
    std::span<const Region> regions;
    std::span<const Library> libraries;
    const ByteHistogram* histogram = nullptr;
    std::uint64_t length = 0;
    std::uint64_t string_count = 0;
    double repeat_share = 0;
};

struct Features {
    double entropy = 0;
    double entropy_spread = 0;
    double code_share = 0;
    double printable_share = 0;
    double zero_share = 0;
    double high_share = 0;
    double repeat_share = 0;
    double region_richness = 0;
    double size_scale = 0;
    double import_richness = 0;
    double string_density = 0;
};

Features compute_features(const FeatureInputs& inputs);

}  // namespace quorbel::analysis
