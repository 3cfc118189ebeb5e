/*
 * Turns counts and measurements from the earlier stages into plain shares and into scores that are
 * capped at 1. It keeps no state between calls. The caller must supply a histogram, which is
 * dereferenced at once, and a length above 0, because the shares divide by it. Counts that can
 * grow without limit go through a logarithm first, so large inputs still differ.
 */
#include "analysis/features.h"

#include <algorithm>
#include <cmath>

#include "analysis/scan/byte_classes.h"

namespace quorbel::analysis {

namespace {

constexpr double LN_64 = 4.1588830833596715;
constexpr double LN_3000 = 8.006367567650246;

}  // namespace

Features compute_features(const FeatureInputs& in) {
    const ByteHistogram& histogram = *in.histogram;
    const double length = static_cast<double>(in.length);
    // With no windows the divisor becomes 1, so entropy and its spread both come out as 0.
    const double windows = static_cast<double>(std::max<std::size_t>(in.windows.size(), 1));
    Features f;

    double entropy_sum = 0;
    for (const WindowStat& w : in.windows) entropy_sum += static_cast<double>(w.entropy);
    f.entropy = entropy_sum / windows;
    double squares = 0;
    for (const WindowStat& w : in.windows) {
        const double d = static_cast<double>(w.entropy) - f.entropy;
        squares += d * d;
    }
    f.entropy_spread = std::min(3.0 * std::sqrt(squares / windows), 1.0);

    std::uint64_t code = 0;
    for (const Region& r : in.regions)
        if (r.kind == RegionKind::Code) code += r.size;
    f.code_share = static_cast<double>(code) / length;

    const ByteClassCounts classes = count_byte_classes(histogram);
    f.printable_share = static_cast<double>(classes.printable) / length;
    f.zero_share = static_cast<double>(classes.zero) / length;
    f.high_share = static_cast<double>(classes.high) / length;
    f.repeat_share = in.repeat_share;
    // Seven regions give ln 8 / ln 64 = 0.5; 63 or more give 1.
    f.region_richness = std::min(std::log(static_cast<double>(in.regions.size()) + 1.0) / LN_64, 1.0);
    // 1,000 bytes or fewer score 0, a million 0.5, a billion 1.
    f.size_scale = std::min(1.0, std::max(0.0, (std::log10(std::max(length, 1.0)) - 3.0) / 6.0));

    // The function total wraps as a 32-bit count, as the readers' counts do.
    std::uint32_t functions = 0;
    for (const Library& library : in.libraries) functions += std::max<std::uint32_t>(library.functions, 1);
    f.import_richness = std::min(std::log(1.0 + static_cast<double>(functions)) / LN_3000, 1.0);

    // Strings per 1,024 bytes, where 12 reach the cap; shorter inputs count as one full unit.
    f.string_density =
        std::min(static_cast<double>(in.string_count) / std::max(length * 0.0009765625, 1.0) / 12.0, 1.0);
    return f;
}

}  // namespace quorbel::analysis
