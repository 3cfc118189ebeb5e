#pragma once
// Regions as comparable tuples, so a test can state a reader's whole region
// list in one expected value.
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/genome.h"

namespace quorbel::analysis::test {

using Span = std::tuple<std::string, std::uint64_t, std::uint64_t, RegionKind>;

inline std::vector<Span> spans_of(const FormatInfo& info) {
    std::vector<Span> out;
    for (const RegionSpan& r : info.regions) out.emplace_back(r.name, r.offset, r.size, r.kind);
    return out;
}

}  // namespace quorbel::analysis::test
