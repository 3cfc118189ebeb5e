/*
 * Decides which bytes each ridge shows and where it stands. The row total is shared among the
 * regions, each region is cut into that many slices, and the slices then get their baselines.
 * These steps run in that order, since each takes the previous one's result. highlighted_row reads
 * only the slices' offsets and returns an index into the same vector.
 */
#include "art/strata/rows.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "common/saturate.h"

namespace quorbel::art::strata {

std::uint64_t strata_row_count(double size_scale) {
    // A scale of 0.5 gives 78 rows; NaN gives 0.
    return saturating_cast<std::uint64_t>(std::round(36.0 * size_scale + 60.0));
}

std::vector<std::uint64_t> rows_per_region(const std::vector<analysis::Region>& regions, std::uint64_t rows) {
    std::vector<double> weights;
    weights.reserve(regions.size());
    double total = 0.0;
    for (const analysis::Region& region : regions) {
        // The power damps size differences. For sizes 1 and 32 the weights are 1 and 16, so 60
        // rows split into shares of about 3.53 and 56.47. The floors 3 and 56 leave one row, which
        // goes to the larger remainder: 4 and 56.
        weights.push_back(std::pow(static_cast<double>(region.size), 0.8));
        total += weights.back();
    }
    std::vector<std::uint64_t> counts(regions.size(), 0);
    std::vector<std::pair<double, std::uint64_t>> remainders;
    remainders.reserve(regions.size());
    std::uint64_t given = 0;
    for (std::uint64_t i = 0; i < regions.size(); ++i) {
        const double share = static_cast<double>(rows) * (weights[i] / total);
        const double whole = std::floor(share);
        counts[i] = saturating_cast<std::uint64_t>(whole);
        given += counts[i];
        remainders.emplace_back(share - whole, i);
    }
    // The stable sort keeps equal remainders in region order, so the result is repeatable.
    std::stable_sort(remainders.begin(), remainders.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // The comparison keeps the unsigned subtraction from wrapping should rounding push the floors
    // past rows. A region gains at most one extra row.
    const std::uint64_t extra = std::min<std::uint64_t>(rows > given ? rows - given : 0, remainders.size());
    for (std::uint64_t k = 0; k < extra; ++k) ++counts[remainders[k].second];
    return counts;
}

std::vector<StrataRow> slice_rows(const std::vector<analysis::Region>& regions,
                                  const std::vector<std::uint64_t>& counts) {
    std::vector<StrataRow> rows;
    rows.reserve(std::accumulate(counts.begin(), counts.end(), std::uint64_t{0}));
    for (std::uint64_t i = 0; i < regions.size() && i < counts.size(); ++i) {
        const std::uint64_t k = counts[i];
        if (k == 0) continue;
        const analysis::Region& region = regions[i];
        // floor(j x size / k) without forming j x size, which could pass
        // 64 bits: with size = q k + r it is j q + floor(j r / k), and j r
        // stays below k^2.
        const std::uint64_t q = region.size / k;
        const std::uint64_t r = region.size % k;
        // Size 10 in 3 rows gives q = 3 and r = 1, so the cuts lie at 0, 3, 6 and 10 from the
        // offset. Each slice ends where the next starts, and the last ends exactly at the region's
        // end. With fewer bytes than rows, some slices are empty.
        const auto cut = [&](std::uint64_t j) { return region.offset + j * q + j * r / k; };
        for (std::uint64_t j = 0; j < k; ++j) rows.push_back({i, cut(j), cut(j + 1), 0.0});
    }
    return rows;
}

double lay_out_rows(std::vector<StrataRow>& rows, const ContentRect& rect) {
    const double height = rect.y1 - rect.y0;
    const double top = rect.y0 + 0.24 * height;
    std::uint64_t changes = 0;
    for (std::uint64_t i = 1; i < rows.size(); ++i) {
        if (rows[i].region != rows[i - 1].region) ++changes;
    }
    // n rows have n - 1 gaps, and each region change widens one by 0.9 step. Ten rows in two
    // regions make 9.9 slots, which puts the last baseline exactly at the lower limit.
    const double slots = static_cast<double>(rows.size()) - 1.0 + 0.9 * static_cast<double>(changes);
    // The floor of 1 avoids dividing by zero or less when there are one or no rows.
    const double step = (rect.y1 - 0.045 * height - top) / std::max(slots, 1.0);
    if (rows.empty()) return step;
    rows[0].y = top;
    double cursor = top + step;
    for (std::uint64_t i = 1; i < rows.size(); ++i) {
        if (rows[i].region != rows[i - 1].region) cursor += 0.9 * step;
        rows[i].y = cursor;
        cursor += step;
    }
    return step;
}

namespace {

// The genome must have windows, or n - 1 wraps; highlighted_row checks this first.
double mean_window_entropy(const analysis::Genome& genome, const StrataRow& row) {
    const std::uint64_t n = genome.windows.size();
    const double size = genome.window_size;
    const std::uint64_t last_byte = row.end == 0 ? 0 : row.end - 1;
    const std::uint64_t a =
        std::min(saturating_cast<std::uint64_t>(std::floor(static_cast<double>(row.start) / size)), n - 1);
    const std::uint64_t b =
        std::min(saturating_cast<std::uint64_t>(std::floor(static_cast<double>(last_byte) / size)), n - 1);
    // The sum stops before window b but takes at least window a, so the divisor is never 0. With
    // windows of 100 bytes, row 250 to 600 averages windows 2, 3 and 4.
    const std::uint64_t stop = std::max(b, a + 1);
    double sum = 0.0;
    for (std::uint64_t w = a; w < stop; ++w) sum += static_cast<double>(genome.windows[w].entropy);
    return sum / static_cast<double>(stop - a);
}

}  // namespace

std::uint64_t highlighted_row(const analysis::Genome& genome, const std::vector<StrataRow>& rows) {
    // An entry offset outside all the rows falls through to the entropy search.
    if (genome.entry_offset) {
        const std::uint64_t entry = *genome.entry_offset;
        for (std::uint64_t i = 0; i < rows.size(); ++i) {
            if (rows[i].start <= entry && entry < rows[i].end) return i;
        }
    }
    std::uint64_t best_row = 0;
    if (genome.windows.empty()) return best_row;
    double best = -1.0;
    for (std::uint64_t i = 0; i < rows.size(); ++i) {
        const double mean = mean_window_entropy(genome, rows[i]);
        // Starting at -1 lets a mean of 0 win, and the strict comparison keeps the first of equal
        // rows.
        if (mean > best) {
            best = mean;
            best_row = i;
        }
    }
    return best_row;
}

}  // namespace quorbel::art::strata
