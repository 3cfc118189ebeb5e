#pragma once
// Computes the eleven features of a genome (the Features record of genome.h)
// from the results of the earlier stages.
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

Features compute_features(const FeatureInputs& inputs);

}  // namespace quorbel::analysis
