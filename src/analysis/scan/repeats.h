#pragma once
// Byte sequences that occur more than once: a rolling hash over 32-byte
// windows, sampled by content, links each window to the latest earlier
// window with the same hash; verified matches at one distance grow into runs.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/genome.h"
#include "common/byte_reader.h"
#include "common/hash.h"

namespace quorbel::analysis {

struct SplitMixHasher {
    std::size_t operator()(std::uint64_t key) const noexcept { return static_cast<std::size_t>(splitmix64(key)); }
};

// A value drawn once per process that the maps below mix into their slot
// choice.
std::uint64_t process_slot_seed();

// A map from u64 keys, open addressing with linear probing; kept at most
// half full. The scan makes one probe per sampled window, so a flat table
// beats a node per entry. The keys come from the input, and with a slot
// that the input could predict, bytes crafted to aim their keys at a few
// home slots would make every insertion walk one long cluster; so the slot
// is SplitMixHasher of the key XOR a seed the input cannot know. The map
// only answers lookups, so the seed never shows in a result. Seed 0 gives
// the predictable slot, which the tests use to show the difference.
template <typename Value>
class SplitMixMap {
public:
    explicit SplitMixMap(std::uint64_t slot_seed = process_slot_seed()) : seed_(slot_seed) { rebuild(16); }

    void reserve(std::size_t entries) {
        std::size_t capacity = 16;
        while (capacity < 2 * entries) capacity *= 2;
        if (capacity > slots_.size()) rebuild(capacity);
    }

    // The value stored under key, inserting value first when there is none.
    std::pair<Value&, bool> try_emplace(std::uint64_t key, Value value) {
        if (2 * (size_ + 1) > slots_.size()) rebuild(2 * slots_.size());
        Slot& slot = probe(key);
        const bool inserted = !slot.used;
        if (inserted) {
            slot = Slot{key, value, true};
            ++size_;
        }
        return {slot.value, inserted};
    }

    Value* find(std::uint64_t key) {
        Slot& slot = probe(key);
        return slot.used ? &slot.value : nullptr;
    }

    std::size_t size() const { return size_; }
    // Lookups made and slots they examined, growth included: the map's work.
    std::uint64_t lookups() const { return lookups_; }
    std::uint64_t probes() const { return probes_; }

private:
    struct Slot {
        std::uint64_t key = 0;
        Value value{};
        bool used = false;
    };

    // The slot holding key, or the empty slot where it belongs.
    Slot& probe(std::uint64_t key) {
        const std::size_t mask = slots_.size() - 1;
        ++lookups_;
        for (std::size_t i = SplitMixHasher{}(key ^ seed_) & mask;; i = (i + 1) & mask) {
            ++probes_;
            Slot& slot = slots_[i];
            if (!slot.used || slot.key == key) return slot;
        }
    }

    void rebuild(std::size_t capacity) {
        std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(capacity));
        for (const Slot& slot : old)
            if (slot.used) probe(slot.key) = slot;
    }

    std::uint64_t seed_;
    std::vector<Slot> slots_;
    std::size_t size_ = 0;
    std::uint64_t lookups_ = 0;
    std::uint64_t probes_ = 0;
};

// Window hash -> the latest sampled window start with that hash.
using PositionMap = SplitMixMap<std::uint32_t>;
// Distance -> index of the latest run at that distance.
using RunIndexMap = SplitMixMap<std::uint64_t>;

struct RecurringSequences {
    std::vector<RepeatRun> runs;  // at most 6000, longest first
    double repeat_share = 0;      // share of the scanned bytes the kept runs cover, at most 1
    // The work of the scan's two maps, summed: slots examined per lookup
    // stays near 1 on any input.
    std::uint64_t map_lookups = 0;
    std::uint64_t map_probes = 0;
};

RecurringSequences find_recurring_sequences(Bytes bytes);

// Stores start under hash and returns the start it replaces, if any.
std::optional<std::uint32_t> insert_position(PositionMap& map, std::uint64_t hash, std::uint32_t start);

// Stores index under distance, replacing any earlier one.
void insert_run_index(RunIndexMap& map, std::uint64_t distance, std::uint64_t index);

}  // namespace quorbel::analysis
