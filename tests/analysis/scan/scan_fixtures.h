#pragma once
// Inputs and helpers shared by the scan tests.
#include <tbb/task_arena.h>

#include <cstdint>
#include <ostream>
#include <string_view>
#include <vector>

#include "analysis/genome.h"
#include "common/hash.h"

namespace quorbel::analysis {

inline void PrintTo(const FoundString& s, std::ostream* os) { *os << '{' << s.offset << ", \"" << s.text << "\"}"; }
inline void PrintTo(const RepeatRun& r, std::ostream* os) {
    *os << '{' << r.source << " -> " << r.offset << ", " << r.length << '}';
}

}  // namespace quorbel::analysis

namespace quorbel::analysis::testing {

inline std::vector<std::uint8_t> random_bytes(std::size_t n, std::uint64_t seed) {
    std::vector<std::uint8_t> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(splitmix64(splitmix64(seed) + i / 8) >> (8 * (i % 8)));
    return out;
}

inline void append(std::vector<std::uint8_t>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

// Runs f with the pool limited to the calling thread.
template <typename F>
auto on_one_thread(F&& f) {
    tbb::task_arena arena(1);
    return arena.execute(f);
}

}  // namespace quorbel::analysis::testing
