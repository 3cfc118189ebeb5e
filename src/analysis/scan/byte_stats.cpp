/*
 * Counts how often each byte value occurs in the whole input and in its windows, chunks and
 * regions, and turns counts into entropy, class shares and other statistics. add_byte_counts does
 * the counting, except for short chunks, which are counted in place. nominal_bounds cuts both
 * windows and chunks, while corrected_entropy and the byte classes serve windows and regions
 * alike. The parallel loops need no locks: the input is only read, and each task writes only its
 * own elements of a vector sized beforehand.
 */
#include "analysis/scan/byte_stats.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "analysis/scan/byte_classes.h"
#include "common/saturate.h"

namespace quorbel::analysis {
namespace {

// 4 MiB, the share of the input that count_bytes counts into one slot.
constexpr std::uint64_t PIECE_BYTES = 4u << 20;
// Natural logarithm of 2, which converts the entropy correction from nats to bits.
constexpr double LN_2 = 0.69314718055994529;

using Counts = std::array<std::uint64_t, 256>;

// Spans up to this many bytes are counted one byte at a time.
constexpr std::size_t SHORT_SPAN = 1024;

// Adds the byte counts of bytes to out. Eight interleaved u32 tables keep
// repeated values from serialising on one counter, and 16 bytes of one value
// (zero fill is common) are counted in one step; blocks of at most 1 GiB keep
// every table far from overflowing. A short span is counted straight into
// out: clearing and summing the tables would cost more than its bytes.
void add_byte_counts(Bytes bytes, Counts& out) {
    // The worst case is a block of a single value: table 0 then takes all 2^30 counts, still below
    // the 2^32 limit of its counters.
    constexpr std::size_t BLOCK = std::size_t{1} << 30;
    constexpr std::uint64_t SPREAD = 0x0101010101010101ULL;
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    if (left <= SHORT_SPAN) {
        for (std::size_t i = 0; i < left; ++i) ++out[p[i]];
        return;
    }
    while (left > 0) {
        const std::size_t len = std::min(left, BLOCK);
        std::uint32_t t[8][256] = {};
        std::size_t i = 0;
        for (; i + 16 <= len; i += 16) {
            std::uint64_t a;
            std::uint64_t b;
            // Copying with memcpy allows any alignment of p.
            std::memcpy(&a, p + i, 8);
            std::memcpy(&b, p + i + 8, 8);
            // Multiplying the low byte by SPREAD repeats it in all eight positions: 0x41 gives
            // 0x4141414141414141. The test holds only if all 16 bytes are equal, so the machine's
            // byte order does not matter.
            if (a == b && a == (a & 0xff) * SPREAD) {
                t[0][a & 0xff] += 16;
                continue;
            }
            // Indexing the bytes in memory is cheaper than shifting them out of a word.
            const std::uint8_t* q = p + i;
            for (std::size_t k = 0; k < 16; k += 8) {
                ++t[0][q[k]];
                ++t[1][q[k + 1]];
                ++t[2][q[k + 2]];
                ++t[3][q[k + 3]];
                ++t[4][q[k + 4]];
                ++t[5][q[k + 5]];
                ++t[6][q[k + 6]];
                ++t[7][q[k + 7]];
            }
        }
        // The last bytes of the block, at most 15.
        for (; i < len; ++i) ++t[0][p[i]];
        for (std::size_t v = 0; v < 256; ++v) {
            std::uint64_t sum = 0;
            for (const auto& table : t) sum += table[v];
            // Adds to what out already holds, so callers must pass cleared counts to get those of
            // one span alone.
            out[v] += sum;
        }
        p += len;
        left -= len;
    }
}

// floor(x) as an offset, saturating at both ends of the u64 range.
std::uint64_t floor_offset(double x) { return saturating_cast<std::uint64_t>(std::floor(x)); }

// Bounds of item i of width w over length bytes: at least one byte, never past the end.
std::pair<std::uint64_t, std::uint64_t> nominal_bounds(std::uint64_t i, double w, std::uint64_t length) {
    // An item's end uses the same formula as the next item's start, so neighbours meet without a
    // gap: with w = 64.5, item 1 is 64..129 and item 2 starts at 129. The length must be at least
    // 1, or end - 1 below would wrap.
    std::uint64_t start = floor_offset(static_cast<double>(i) * w);
    std::uint64_t end = floor_offset(static_cast<double>(i + 1) * w);
    end = std::min(std::max(end, start + 1), length);
    start = std::min(start, end - 1);
    return {start, end};
}

}  // namespace

std::size_t task_grain(double item_bytes) {
    // Written as a negation so that NaN also gives a grain of 1.
    if (!(item_bytes < TASK_BYTES)) return 1;
    // Groups small items until a task holds about TASK_BYTES: items a quarter of that size give a
    // grain of 4. The lower limit of 1.0 keeps the divisor away from zero.
    return static_cast<std::size_t>(std::ceil(TASK_BYTES / std::max(item_bytes, 1.0)));
}

AngleTable build_angle_table() {
    AngleTable table{};
    for (std::size_t k = 0; k < 256; ++k) {
        // Spreads the 256 values evenly round the circle: 64 lies at a quarter turn, 128 at a
        // half.
        const double theta = (static_cast<double>(k) * (2.0 * std::numbers::pi)) * (1.0 / 256.0);
        table[k] = Angle{std::cos(theta), std::sin(theta)};
    }
    return table;
}

// Shannon entropy in bits per byte, scaled to 0..1. The total must be the sum of counts and above
// zero, since distinct - 1 would wrap if nothing was counted.
float corrected_entropy(std::span<const std::uint64_t, 256> counts, std::uint64_t total) {
    const double n = static_cast<double>(total);
    double h = 0;
    std::uint64_t distinct = 0;
    for (std::uint64_t c : counts) {
        // A zero count would make the product below NaN, as log2(0) is minus infinity.
        if (c == 0) continue;
        const double p = static_cast<double>(c) / n;
        h -= p * std::log2(p);
        ++distinct;
    }
    // The Miller-Madow correction, as small samples understate entropy. Two values counted 128
    // times each give 1 bit plus 1 / (512 * LN_2), about 0.0028.
    h += static_cast<double>(distinct - 1) / (2.0 * n * LN_2);
    // The correction can lift the sum above 8 bits, so it is capped before scaling.
    return static_cast<float>(std::min(h, 8.0) * 0.125);
}

ByteHistogram count_bytes(Bytes bytes) {
    // Rounds up, so a partial last piece gets its own slot. Empty input has no pieces and yields
    // all zeros.
    const std::size_t pieces = static_cast<std::size_t>((bytes.size() + PIECE_BYTES - 1) / PIECE_BYTES);
    std::vector<Counts> slots(pieces, Counts{});
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, pieces, 1), [&](const tbb::blocked_range<std::size_t>& r) {
        for (std::size_t k = r.begin(); k != r.end(); ++k)
            add_byte_counts(bytes.subspan(k * PIECE_BYTES)
                                .first(std::min<std::size_t>(PIECE_BYTES, bytes.size() - k * PIECE_BYTES)),
                            slots[k]);
    });
    ByteHistogram total{};
    for (const Counts& s : slots)
        for (std::size_t b = 0; b < 256; ++b) total[b] += s[b];
    return total;
}

WindowProfile profile_windows(Bytes bytes) {
    const std::uint64_t length = bytes.size();
    // One window per 64 bytes, up to MAX_WINDOWS. Input below 64 bytes, even empty input, still
    // gets one.
    const std::uint64_t n = std::max<std::uint64_t>(std::min(length / 64, MAX_WINDOWS), 1);
    WindowProfile profile;
    profile.window_size = static_cast<double>(length) / static_cast<double>(n);
    profile.windows.resize(static_cast<std::size_t>(n));
    const AngleTable angles = build_angle_table();
    // Windows shorter than 256 bytes are widened to 256.
    const std::size_t grain = task_grain(std::max(profile.window_size, 256.0));
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, profile.windows.size(), grain),
                      [&](const tbb::blocked_range<std::size_t>& r) {
                          for (std::size_t i = r.begin(); i != r.end(); ++i)
                              profile.windows[i] = measure_window(i, bytes, profile.window_size, angles);
                      });
    return profile;
}

WindowStat measure_window(std::uint64_t index, Bytes bytes, double window_size, const AngleTable& angles) {
    const std::uint64_t length = bytes.size();
    if (length == 0) return WindowStat{};
    auto [start, end] = nominal_bounds(index, window_size, length);
    // Widens a short window around its middle: in 1000 bytes, 466..533 has its middle at 499 and
    // becomes 371..627. Near either end it is shifted to stay inside, so neighbouring windows can
    // overlap. Inputs of 256 bytes or less keep their nominal windows.
    if (length >= 257 && end - start <= 255) {
        const std::uint64_t mid = start + (end - start) / 2;
        end = std::min(length, std::max<std::uint64_t>(256, mid + 128));
        start = end - 256;
    }
    Counts c{};
    add_byte_counts(bytes.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)), c);
    const std::uint64_t total = end - start;
    const double n = static_cast<double>(total);

    WindowStat w;
    w.entropy = corrected_entropy(c, total);
    const ByteClassCounts k = count_byte_classes(c);
    w.zero_share = class_share(k.zero, total);
    w.printable_share = class_share(k.printable, total);
    w.high_share = class_share(k.high, total);
    std::uint64_t weighted = 0;
    for (std::size_t b = 1; b < 256; ++b) weighted += b * c[b];
    // Dividing by 255 maps the mean to 0..1; half zeros and half 255s give 0.5.
    w.mean_byte = static_cast<float>((static_cast<double>(weighted) / n) / 255.0);

    double vx = 0;
    double vy = 0;
    std::uint64_t m = 0;
    // Sums the bytes as vectors on the circle. Values 0 and 255 are left out here and in m, so
    // fill made of either does not sway direction or coherence.
    for (std::size_t b = 1; b <= 254; ++b) {
        const double cb = static_cast<double>(c[b]);
        vx += cb * angles[b].cos;
        vy += cb * angles[b].sin;
        m += c[b];
    }
    w.direction = static_cast<float>(std::atan2(vy, vx));
    // The length of the mean vector: 1 when the counted bytes share one value, about 0 when they
    // cancel, as equal counts of 64 and 192 do. With m at 0 the division would give NaN.
    w.coherence = m > 0 ? static_cast<float>(std::sqrt(vx * vx + vy * vy) / static_cast<double>(m)) : 0.0f;
    return w;
}

// The width must be the length divided by the number of chunks, so that the chunks cover the
// input; range_histogram places them by that same width.
std::vector<ChunkHistogram> count_chunk_histograms(Bytes bytes, double width) {
    const std::uint64_t length = bytes.size();
    std::vector<ChunkHistogram> chunks(static_cast<std::size_t>(std::min(length, MAX_CHUNKS)));
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, chunks.size(), task_grain(width)),
                      [&](const tbb::blocked_range<std::size_t>& r) {
                          for (std::size_t k = r.begin(); k != r.end(); ++k) {
                              const auto [start, end] = nominal_bounds(k, width, length);
                              // Most chunks of a small input hold a few bytes: count them
                              // in place, far below any overflow.
                              if (end - start <= SHORT_SPAN) {
                                  for (std::uint64_t i = start; i < end; ++i)
                                      ++chunks[k][bytes[static_cast<std::size_t>(i)]];
                                  continue;
                              }
                              Counts c{};
                              add_byte_counts(
                                  bytes.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)),
                                  c);
                              // A chunk holds far fewer than 2^32 bytes of one value
                              // for any input below 4 TiB; beyond that the count saturates.
                              for (std::size_t b = 0; b < 256; ++b)
                                  chunks[k][b] = static_cast<std::uint32_t>(std::min<std::uint64_t>(c[b], UINT32_MAX));
                          }
                      });
    return chunks;
}

Region counted_region(const RegionSpan& span, std::span<const std::uint64_t, 256> counts) {
    Region region{span.name, span.offset, span.size, span.kind};
    std::uint64_t total = 0;
    for (std::uint64_t c : counts) total += c;
    // Leaves entropy and shares at 0 for a region without counted bytes, where the divisions would
    // fail.
    if (total == 0) return region;
    region.entropy = corrected_entropy(counts, total);
    const ByteClassCounts k = count_byte_classes(counts);
    region.zero_share = class_share(k.zero, total);
    region.printable_share = class_share(k.printable, total);
    region.high_share = class_share(k.high, total);
    return region;
}

// Measures only the bytes present but keeps the span's own offset and size: a span of 500 with 200
// bytes left is measured on 200 and still reports 500.
Region measure_region(const RegionSpan& span, Bytes bytes) {
    Bytes inside = tail(bytes, span.offset);
    inside = inside.first(static_cast<std::size_t>(std::min<std::uint64_t>(span.size, inside.size())));
    Counts c{};
    add_byte_counts(inside, c);
    return counted_region(span, c);
}

}  // namespace quorbel::analysis
