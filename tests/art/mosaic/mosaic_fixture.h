#pragma once
// Small genomes built in code: window statistics and regions chosen by the
// test, everything else empty.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include <string>

#include <gtest/gtest.h>

#include "analysis/analysis.h"
#include "analysis/genome.h"
#include "common/hash.h"

namespace quorbel::art::mosaic::testing {

struct RegionDesc {
    std::uint64_t size = 0;
    analysis::RegionKind kind = analysis::RegionKind::Data;
};

// `windows` cover `length` bytes evenly; the regions follow each other from
// offset 0 and must add up to `length`.
inline analysis::Genome make_genome(std::uint64_t length, std::vector<analysis::WindowStat> windows,
                                    std::initializer_list<RegionDesc> regions) {
    analysis::Genome g;
    g.length = length;
    g.window_size = static_cast<double>(length) / static_cast<double>(windows.size());
    g.windows = std::move(windows);
    std::uint64_t offset = 0;
    for (const RegionDesc& r : regions) {
        analysis::Region region;
        region.offset = offset;
        region.size = r.size;
        region.kind = r.kind;
        g.regions.push_back(region);
        offset += r.size;
    }
    return g;
}

inline analysis::WindowStat window(float entropy, float printable = 0.0f, float zero = 0.0f) {
    analysis::WindowStat w;
    w.entropy = entropy;
    w.printable_share = printable;
    w.zero_share = zero;
    return w;
}

// n windows of the same statistics.
inline std::vector<analysis::WindowStat> uniform_windows(std::size_t n, analysis::WindowStat w) {
    return std::vector<analysis::WindowStat>(n, w);
}

// n windows whose entropy alternates between two values.
inline std::vector<analysis::WindowStat> alternating_windows(std::size_t n, float a, float b) {
    std::vector<analysis::WindowStat> windows;
    for (std::size_t i = 0; i < n; ++i) windows.push_back(window(i % 2 == 0 ? a : b));
    return windows;
}

// Text, random bytes, zeros and a repetitive pattern one after another,
// analysed as a file would be: several regions, recurring sequences.
inline analysis::Genome analysed_mix() {
    std::vector<std::uint8_t> bytes;
    const std::string text = "The quick brown fox jumps over the lazy dog; ";
    for (int i = 0; i < 3000; ++i) bytes.insert(bytes.end(), text.begin(), text.end());
    for (std::uint64_t i = 0; i < 200000; ++i) bytes.push_back(static_cast<std::uint8_t>(splitmix64(i)));
    bytes.insert(bytes.end(), 90000, 0);
    for (std::uint64_t i = 0; i < 150000; ++i) bytes.push_back(static_cast<std::uint8_t>((i * 7) % 61 + (i % 5)));
    auto genome = analysis::analyze_bytes("mix.bin", bytes, std::nullopt, {});
    EXPECT_TRUE(genome.has_value());
    return *genome;
}

}  // namespace quorbel::art::mosaic::testing
