#pragma once
// Byte sequences that occur more than once: a rolling hash over 32-byte
// windows, sampled by content, links each window to the latest earlier
// window with the same hash; verified matches at one distance grow into runs.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "analysis/genome.h"
#include "common/byte_reader.h"
#include "common/hash.h"

namespace quorbel::analysis {

struct SplitMixHasher {
    std::size_t operator()(std::uint64_t key) const noexcept { return static_cast<std::size_t>(splitmix64(key)); }
};

// Window hash -> the latest sampled window start with that hash.
using PositionMap = std::unordered_map<std::uint64_t, std::uint32_t, SplitMixHasher>;
// Distance -> index of the latest run at that distance.
using RunIndexMap = std::unordered_map<std::uint64_t, std::uint64_t, SplitMixHasher>;

struct RecurringSequences {
    std::vector<RepeatRun> runs;  // at most 6000, longest first
    double repeat_share = 0;      // share of the scanned bytes the kept runs cover, at most 1
};

RecurringSequences find_recurring_sequences(Bytes bytes);

// Stores start under hash and returns the start it replaces, if any.
std::optional<std::uint32_t> insert_position(PositionMap& map, std::uint64_t hash, std::uint32_t start);

// Stores index under distance, replacing any earlier one.
void insert_run_index(RunIndexMap& map, std::uint64_t distance, std::uint64_t index);

}  // namespace quorbel::analysis
