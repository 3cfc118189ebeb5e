/*
 * Turns a window profile into labelled byte ranges, working in window indices until the last step
 * converts them to offsets. A profile with too few windows becomes one region; otherwise the
 * feature vectors are averaged over neighbours, one left-to-right pass grows segments, and a merge
 * loop brings their number down to the limit. Cuts and merges compare smoothed vectors, while
 * labels come from the raw windows. Segments stay contiguous and in order throughout, which lets
 * the final spans tile the input.
 */
#include "analysis/scan/segment.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "common/saturate.h"

namespace quorbel::analysis {
namespace {

constexpr std::uint64_t MIN_WINDOWS = 8;
// A change in entropy alone splits from about 0.16 upwards, since 1.4 x 0.16 = 0.224.
constexpr double SPLIT_DISTANCE = 0.22;

FeatureVector features(const WindowStat& w) {
    return {1.4 * static_cast<double>(w.entropy), static_cast<double>(w.zero_share),
            static_cast<double>(w.printable_share), static_cast<double>(w.high_share)};
}

double distance(const FeatureVector& a, const FeatureVector& b) {
    double sum = 0;
    for (std::size_t k = 0; k < 4; ++k) sum += (a[k] - b[k]) * (a[k] - b[k]);
    return std::sqrt(sum);
}

struct Label {
    std::string_view text;
    RegionKind kind;
};

// From the f32 means of the windows' own values, strict thresholds, first match.
Label label_of(std::span<const WindowStat> windows) {
    float entropy = 0;
    float zero = 0;
    float printable = 0;
    for (const WindowStat& w : windows) {
        entropy += w.entropy;
        zero += w.zero_share;
        printable += w.printable_share;
    }
    // An empty span gets divisor 1 and zero means, so it falls through to binary data.
    const auto count = static_cast<float>(std::max<std::size_t>(windows.size(), 1));
    if (zero / count > 0.85f) return {"padding", RegionKind::Padding};
    if (entropy / count > 0.93f) return {"compressed", RegionKind::Compressed};
    if (printable / count > 0.72f) return {"text", RegionKind::Text};
    return {"binary data", RegionKind::Other};
}

// The window size may be fractional, so the product is rounded down: at 2.5 bytes per window,
// window 3 starts at byte 7. Neighbouring segments share a window index and so the same offset,
// leaving no gap or overlap.
std::uint64_t window_offset(std::uint64_t index, double window_size) {
    return saturating_cast<std::uint64_t>(std::floor(static_cast<double>(index) * window_size));
}

}  // namespace

std::vector<FeatureVector> smooth_window_features(std::span<const WindowStat> windows, std::uint64_t radius) {
    const std::size_t n = windows.size();
    std::vector<FeatureVector> raw(n);
    for (std::size_t i = 0; i < n; ++i) raw[i] = features(windows[i]);
    std::vector<FeatureVector> smooth(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The range is cut short at either end of the profile, so the sum is divided by the
        // vectors really added: with radius 1, window 0 averages two and window 1 three.
        const std::size_t lo = i > radius ? i - static_cast<std::size_t>(radius) : 0;
        const std::size_t hi = static_cast<std::size_t>(std::min<std::uint64_t>(n, i + radius + 1));
        FeatureVector sum{};
        for (std::size_t j = lo; j < hi; ++j)
            for (std::size_t k = 0; k < 4; ++k) sum[k] += raw[j][k];
        for (std::size_t k = 0; k < 4; ++k) smooth[i][k] = sum[k] / static_cast<double>(hi - lo);
    }
    return smooth;
}

std::vector<RegionSpan> label_segments(std::span<const Segment> segments, std::span<const WindowStat> windows,
                                       double window_size, std::uint64_t length) {
    std::vector<RegionSpan> spans;
    spans.reserve(segments.size());
    for (std::size_t j = 0; j < segments.size(); ++j) {
        const Segment& s = segments[j];
        const std::uint64_t offset = std::min(window_offset(s.first, window_size), length);
        // The segment that ends at the last window ends at the input's end,
        // whatever rounding does to the product.
        const std::uint64_t end =
            s.end >= windows.size() ? length : std::clamp(window_offset(s.end, window_size), offset, length);
        // Both indices are clamped because subspan does no bounds check of its own.
        const std::size_t first = static_cast<std::size_t>(std::min<std::uint64_t>(s.first, windows.size()));
        const std::size_t last = static_cast<std::size_t>(std::clamp<std::uint64_t>(s.end, first, windows.size()));
        const Label label = label_of(windows.subspan(first, last - first));
        spans.push_back(
            new_region_span(fmt::format("segment {} \u00b7 {}", j + 1, label.text), label.kind, offset, end - offset));
    }
    return spans;
}

std::vector<RegionSpan> segment_regions(Bytes bytes, std::span<const WindowStat> windows, double window_size) {
    const std::uint64_t length = bytes.size();
    const std::uint64_t n = windows.size();
    // Returning here also guarantees that v[0] exists below.
    if (n < MIN_WINDOWS) return {new_region_span("content", label_of(windows).kind, 0, length)};

    const std::uint64_t radius = std::max<std::uint64_t>(n / 512, 1);
    const std::vector<FeatureVector> v = smooth_window_features(windows, radius);
    const std::uint64_t min_len = std::max<std::uint64_t>(n / 64, 2);

    std::vector<Segment> segments;
    Segment open{0, 0, v[0]};
    for (std::uint64_t i = 1; i < n; ++i) {
        const std::uint64_t k = i - open.first;
        // A segment holds at least min_len windows before it can be cut, so an earlier jump is
        // averaged into its mean. With 1000 windows min_len is 15; only the last segment can end
        // up shorter.
        if (k >= min_len && distance(v[i], open.mean) > SPLIT_DISTANCE) {
            open.end = i;
            segments.push_back(open);
            open = Segment{i, 0, v[i]};
        } else {
            const double kd = static_cast<double>(k);
            // Running mean over k windows plus this one: k = 3, mean 0.5 and value 0.9 give (1.5 +
            // 0.9) / 4 = 0.6.
            for (std::size_t c = 0; c < 4; ++c) open.mean[c] = (open.mean[c] * kd + v[i][c]) / (kd + 1.0);
        }
    }
    open.end = n;
    segments.push_back(open);

    while (segments.size() > MAX_SEGMENTS) {
        double best_cost = std::numeric_limits<double>::max();
        std::size_t best = 0;
        for (std::size_t a = 0; a + 1 < segments.size(); ++a) {
            const Segment& x = segments[a];
            const Segment& y = segments[a + 1];
            const double shorter = static_cast<double>(std::min(x.end - x.first, y.end - y.first));
            // The root of the shorter length makes small segments merge first: distance 0.3 over 4
            // windows costs 0.6, while 0.2 over 100 costs 2. On a tie the earliest pair wins.
            const double cost = distance(x.mean, y.mean) * std::sqrt(shorter);
            if (cost < best_cost) {
                best_cost = cost;
                best = a;
            }
        }
        Segment& x = segments[best];
        const Segment& y = segments[best + 1];
        const double lx = static_cast<double>(x.end - x.first);
        const double ly = static_cast<double>(y.end - y.first);
        // Weighting by length keeps this the mean over all windows of the joined segment, as later
        // costs assume.
        for (std::size_t c = 0; c < 4; ++c) x.mean[c] = (x.mean[c] * lx + y.mean[c] * ly) / (lx + ly);
        // Taken before the erase, which invalidates y.
        x.end = y.end;
        segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(best) + 1);
    }
    return label_segments(segments, windows, window_size, length);
}

}  // namespace quorbel::analysis
