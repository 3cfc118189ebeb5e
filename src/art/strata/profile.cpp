#include "art/strata/profile.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorbel::art::strata {

namespace {

constexpr int KERNEL_REACH = 7;

// Gaussian weights of sigma 2.1 for offsets -7..7, not normalised.
std::array<double, 2 * KERNEL_REACH + 1> smoothing_kernel() {
    std::array<double, 2 * KERNEL_REACH + 1> g{};
    for (int k = -KERNEL_REACH; k <= KERNEL_REACH; ++k) {
        const double d = static_cast<double>(k);
        g[static_cast<std::size_t>(k + KERNEL_REACH)] = std::exp(-(d * d) / (2.0 * (2.1 * 2.1)));
    }
    return g;
}

}  // namespace

ByteProfile slice_spectrum(const analysis::Genome& genome, std::uint64_t start, std::uint64_t end) {
    const std::array<double, 256> hist = analysis::range_histogram(genome, start, end);
    double sum = 0.0;
    for (double count : hist) sum += count;
    const double total = std::max(sum, 1.0);
    // The share every byte would have in uniform data, compressed alike: a
    // flat profile sits at this floor and draws as a flat line.
    const double floor = 0.55 * std::pow(1.0 / 256.0, 0.42);

    ByteProfile v{};
    for (std::size_t i = 0; i < 256; ++i) {
        v[i] = std::max(std::pow(hist[i ^ 0x80] / total, 0.42) - floor, 0.0);
    }
    // 0xFF and 0x00 (padding and fill) would otherwise tower over every profile.
    v[127] *= 0.55;
    v[128] *= 0.55;

    static const std::array<double, 2 * KERNEL_REACH + 1> g = smoothing_kernel();
    double g_sum = 0.0;
    for (double w : g) g_sum += w;

    ByteProfile out{};
    for (int j = 0; j < 256; ++j) {
        double acc = 0.0;
        for (int k = -KERNEL_REACH; k <= KERNEL_REACH; ++k) {
            acc +=
                g[static_cast<std::size_t>(k + KERNEL_REACH)] * v[static_cast<std::size_t>(std::clamp(j + k, 0, 255))];
        }
        const double taper = std::pow(std::sin((static_cast<double>(j) + 0.5) * std::numbers::pi / 256.0), 0.8);
        out[static_cast<std::size_t>(j)] = taper * acc / g_sum;
    }
    return out;
}

double ridge_amplitude(const std::vector<ByteProfile>& profiles, double entropy_spread, double step) {
    std::vector<double> peaks;
    peaks.reserve(profiles.size());
    for (const ByteProfile& s : profiles) {
        double peak = 0.0;
        for (double value : s) peak = std::max(peak, value);
        peaks.push_back(peak);
    }
    std::sort(peaks.begin(), peaks.end());
    const std::uint64_t m = peaks.size();
    const double p = m == 0 ? 0.0 : peaks[std::min(m - 1, 9 * m / 10)];
    return (2.5 * entropy_spread + 6.5) * step / std::max(p, 1e-6);
}

}  // namespace quorbel::art::strata
