#pragma once
// Small genomes for the Strata tests: regions of chosen sizes over a file
// whose every chunk holds the same bytes, with one window per chunk.
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/genome.h"

namespace quorbel::art::strata::test {

struct RegionSpec {
    std::uint64_t size = 0;
    analysis::RegionKind kind = analysis::RegionKind::Code;
    std::string name = "region";
};

// Regions tiling the file in order; `chunks` chunk histograms of `bytes`
// repeated, and as many windows, of entropy `entropy` each.
inline analysis::Genome strata_genome(const std::vector<RegionSpec>& specs,
                                      const std::vector<std::uint8_t>& bytes = {0x01, 0x80, 0xC3},
                                      std::uint64_t chunks = 16, float entropy = 0.5f) {
    analysis::Genome g;
    std::uint64_t offset = 0;
    for (const RegionSpec& s : specs) {
        analysis::Region r;
        r.name = s.name;
        r.offset = offset;
        r.size = s.size;
        r.kind = s.kind;
        g.regions.push_back(r);
        offset += s.size;
    }
    g.length = offset;
    analysis::ChunkHistogram h{};
    const std::uint64_t per_chunk = offset / chunks;
    for (std::uint64_t i = 0; i < per_chunk; ++i) ++h[bytes[i % bytes.size()]];
    g.chunk_histograms.assign(chunks, h);
    analysis::WindowStat w;
    w.entropy = entropy;
    g.windows.assign(chunks, w);
    g.window_size = static_cast<double>(offset) / static_cast<double>(chunks);
    g.size_scale = 0.5;
    g.entropy_spread = 0.3;
    return g;
}

}  // namespace quorbel::art::strata::test
