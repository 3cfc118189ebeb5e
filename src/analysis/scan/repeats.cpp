#include "analysis/scan/repeats.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstring>
#include <exception>
#include <random>

namespace quorbel::analysis {
namespace {

constexpr std::uint64_t WINDOW = 32;
constexpr std::uint64_t MIN_INPUT = 128;
constexpr std::uint64_t SCAN_LIMIT = 256u << 20;
constexpr std::uint64_t SAMPLE_TARGET = 700000;
constexpr std::size_t MAX_WORKING_RUNS = 3000000;
constexpr std::uint64_t MIN_RUN = 48;
constexpr std::size_t MAX_RUNS = 6000;
constexpr std::uint64_t ROLL_PIECE = 1u << 20;
// Windows hashed per parallel batch: bounds the samples held at once even
// when crafted content gets most windows sampled.
constexpr std::uint64_t ROLL_BATCH = 64 * ROLL_PIECE;

constexpr std::array<std::uint64_t, 256> BYTE_HASH = [] {
    std::array<std::uint64_t, 256> t{};
    for (std::uint64_t b = 0; b < 256; ++b) t[b] = splitmix64(b ^ 0xb1a72026);
    return t;
}();

// The byte table rotated by 32: the term a byte leaves the window with.
constexpr std::array<std::uint64_t, 256> LEAVING_HASH = [] {
    std::array<std::uint64_t, 256> t{};
    for (std::size_t b = 0; b < 256; ++b) t[b] = std::rotl(BYTE_HASH[b], 32);
    return t;
}();

std::uint64_t window_hash(const std::uint8_t* w) {
    std::uint64_t h = 0;
    for (int k = 0; k < 32; ++k) h ^= std::rotl(BYTE_HASH[w[k]], 31 - k);
    return h;
}

// Zero fill, padding and short patterns never enter the position map.
bool has_seven_distinct(const std::uint8_t* w) {
    std::uint64_t seen[4] = {};
    int distinct = 0;
    for (std::uint64_t k = 0; k < WINDOW; ++k) {
        const std::uint64_t bit = std::uint64_t{1} << (w[k] & 63);
        std::uint64_t& word = seen[w[k] >> 6];
        if (word & bit) continue;
        word |= bit;
        if (++distinct == 7) return true;
    }
    return false;
}

struct Sample {
    std::uint32_t start;
    std::uint64_t hash;
};

struct WorkingRun {
    std::uint64_t source;
    std::uint64_t offset;
    std::uint64_t end;
};

// The sampled windows among begin..end with at least seven distinct bytes,
// in window order.
// Whether a window is sampled depends on its own bytes only, so the windows
// are hashed in parallel pieces, each rolling on from a hash computed afresh.
// Whether the top shift bits of splitmix64(h) are all zero, for shift up to
// 31: the finaliser's last step, z ^ (z >> 31), keeps the top 31 bits of z,
// so the test is made on z.
bool sampled(std::uint64_t h, std::uint64_t most) {
    std::uint64_t z = h + 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z <= most;
}

// The hash of the window at i + 1 from that of the window at i.
std::uint64_t roll(std::uint64_t h, const std::uint8_t* b, std::uint64_t i) {
    return std::rotl(h, 1) ^ LEAVING_HASH[b[i]] ^ BYTE_HASH[b[i + WINDOW]];
}

// The windows first..last with at least seven distinct bytes when every
// window is sampled: the count of each byte value rolls with the window, one
// byte in and one out, where testing each window afresh would read 32.
void sample_every_window(const std::uint8_t* b, std::uint64_t first, std::uint64_t last, std::vector<Sample>& out) {
    std::array<std::uint8_t, 256> count{};
    int distinct = 0;
    for (std::uint64_t k = 0; k < WINDOW; ++k) distinct += count[b[first + k]]++ == 0;
    std::uint64_t h = window_hash(b + first);
    for (std::uint64_t i = first;; ++i) {
        if (distinct >= 7) out.push_back({static_cast<std::uint32_t>(i), h});
        if (i + 1 == last) break;
        distinct -= --count[b[i]] == 0;
        distinct += count[b[i + WINDOW]]++ == 0;
        h = roll(h, b, i);
    }
}

std::vector<Sample> sample_windows(const std::uint8_t* b, std::uint64_t begin, std::uint64_t end, int shift) {
    const std::uint64_t most = shift == 0 ? UINT64_MAX : (std::uint64_t{1} << (64 - shift)) - 1;
    const std::size_t pieces = static_cast<std::size_t>((end - begin + ROLL_PIECE - 1) / ROLL_PIECE);
    std::vector<std::vector<Sample>> found(pieces);
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, pieces, 1), [&](const tbb::blocked_range<std::size_t>& r) {
        for (std::size_t k = r.begin(); k != r.end(); ++k) {
            const std::uint64_t first = begin + k * ROLL_PIECE;
            const std::uint64_t last = std::min(end, first + ROLL_PIECE);
            std::vector<Sample>& out = found[k];
            if (shift == 0) {
                sample_every_window(b, first, last, out);
                continue;
            }
            std::uint64_t h = window_hash(b + first);
            for (std::uint64_t i = first;; ++i) {
                if (sampled(h, most) && has_seven_distinct(b + i)) out.push_back({static_cast<std::uint32_t>(i), h});
                if (i + 1 == last) break;
                h = roll(h, b, i);
            }
        }
    });
    std::vector<Sample> all;
    std::size_t total = 0;
    for (const auto& f : found) total += f.size();
    all.reserve(total);
    for (const auto& f : found) all.insert(all.end(), f.begin(), f.end());
    return all;
}

}  // namespace

std::uint64_t process_slot_seed() {
    static const std::uint64_t seed = [] {
        try {
            std::random_device source;
            return (std::uint64_t{source()} << 32) ^ source();
        } catch (const std::exception&) {
            // Without a system source, where this process's stack lies and
            // when it started are still unknown to the input.
            const int local = 0;
            const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
            return splitmix64(reinterpret_cast<std::uintptr_t>(&local) ^ static_cast<std::uint64_t>(now));
        }
    }();
    return seed;
}

std::optional<std::uint32_t> insert_position(PositionMap& map, std::uint64_t hash, std::uint32_t start) {
    auto [stored, inserted] = map.try_emplace(hash, start);
    if (inserted) return std::nullopt;
    return std::exchange(stored, start);
}

void insert_run_index(RunIndexMap& map, std::uint64_t distance, std::uint64_t index) {
    map.try_emplace(distance, index).first = index;
}

RecurringSequences find_recurring_sequences(Bytes bytes) {
    RecurringSequences result;
    if (bytes.size() < MIN_INPUT) return result;
    const std::uint64_t n = std::min<std::uint64_t>(bytes.size(), SCAN_LIMIT);
    int shift = 0;
    while ((n >> shift) > SAMPLE_TARGET) ++shift;  // at most 9 for 256 MiB
    const std::uint64_t step = std::uint64_t{1} << shift;
    const std::uint8_t* b = bytes.data();

    PositionMap positions;
    positions.reserve(static_cast<std::size_t>((n >> shift) + 16));
    RunIndexMap by_distance;
    std::vector<WorkingRun> runs;
    const std::uint64_t windows = n - WINDOW + 1;
    // The pool hashes the next batch while this thread links the current one.
    std::vector<Sample> current = sample_windows(b, 0, std::min(windows, ROLL_BATCH), shift);
    for (std::uint64_t batch = ROLL_BATCH;; batch += ROLL_BATCH) {
        std::vector<Sample> next;
        tbb::task_group hashing;
        if (batch < windows)
            hashing.run([&] { next = sample_windows(b, batch, std::min(windows, batch + ROLL_BATCH), shift); });
        for (const Sample& s : current) {
            const std::uint64_t i = s.start;
            const std::optional<std::uint32_t> prev = insert_position(positions, s.hash, s.start);
            if (!prev || i < std::uint64_t{*prev} + WINDOW || std::memcmp(b + *prev, b + i, WINDOW) != 0) continue;
            const std::uint64_t d = i - *prev;
            const std::uint64_t* at = by_distance.find(d);
            if (at && runs[*at].end + 6 * step + WINDOW >= i) {
                runs[*at].end = i + WINDOW;
            } else if (runs.size() < MAX_WORKING_RUNS) {
                runs.push_back({*prev, i, i + WINDOW});
                insert_run_index(by_distance, d, runs.size() - 1);
            }
        }
        hashing.wait();
        if (batch >= windows) break;
        current = std::move(next);
    }

    result.map_lookups = positions.lookups() + by_distance.lookups();
    result.map_probes = positions.probes() + by_distance.probes();

    std::uint64_t covered = 0;
    for (const WorkingRun& r : runs) {
        const std::uint64_t length = r.end - r.offset;
        if (length < MIN_RUN) continue;
        covered += length;
        result.runs.push_back(
            {r.source, r.offset, static_cast<std::uint32_t>(std::min<std::uint64_t>(length, UINT32_MAX))});
    }
    result.repeat_share = std::min(static_cast<double>(covered) / static_cast<double>(n), 1.0);

    // Offsets are unique among runs, so this order is total and the cut exact.
    const auto longer = [](const RepeatRun& x, const RepeatRun& y) {
        if (x.length != y.length) return x.length > y.length;
        if (x.source != y.source) return x.source < y.source;
        return x.offset < y.offset;
    };
    if (result.runs.size() > MAX_RUNS) {
        std::nth_element(result.runs.begin(), result.runs.begin() + MAX_RUNS, result.runs.end(), longer);
        result.runs.resize(MAX_RUNS);
    }
    std::sort(result.runs.begin(), result.runs.end(), longer);
    return result;
}

}  // namespace quorbel::analysis
