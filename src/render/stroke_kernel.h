#pragma once
// The innermost loops of the stroke: measuring a run of one row's pixels
// against a capsule, and marking a run that is covered fully. Each keeps the
// best coverage per scratch entry and reports, in column order, the pixels
// that got their first coverage. The measuring has a portable form and, on
// processors that have it, a four-lane AVX2 form that gives the same bits:
// it uses only additions, subtractions, products, quotients, square roots and
// min/max selections, each rounded as the portable form rounds it, with no
// fused operations.
#include <cstddef>
#include <cstdint>

namespace quorbel::render::detail {

// A capsule as seen from one row at height cy: ends P0 and P0 + (dx, dy),
// inv = 1/|D|² (0 for a dot), radius r0 + t·dr along it; ey_dy = (cy - P0.y)·dy.
struct RowMeasure {
    double p0x = 0.0;
    double p0y = 0.0;
    double dx = 0.0;
    double dy = 0.0;
    double inv = 0.0;
    double r0 = 0.0;
    double dr = 0.0;
    double cy = 0.0;
    double ey_dy = 0.0;
};

// Measures the pixel centres of columns from..to of the row. Entry k of
// `cov` belongs to column from + k, and `first_index` is the canvas index of
// column `from`; `found` receives up to to - from + 1 canvas indices and
// must have room for 3 more (scratch space of the four-lane form). Returns
// how many it found.
using MeasureRunFn = std::size_t (*)(const RowMeasure& m, std::int64_t from, std::int64_t to, float* cov,
                                     std::uint64_t first_index, std::uint32_t* found);

std::size_t measure_run_portable(const RowMeasure& m, std::int64_t from, std::int64_t to, float* cov,
                                 std::uint64_t first_index, std::uint32_t* found);

// The AVX2 form, or nullptr where the build or the processor lacks it.
MeasureRunFn measure_run_avx2();

// The fastest form this processor runs.
MeasureRunFn measure_run_best();

// Gives `count` entries from `cov` on coverage 1, with the same bookkeeping
// (and the same room needed in `found`).
std::size_t cover_run(std::int64_t count, float* cov, std::uint64_t first_index, std::uint32_t* found);

}  // namespace quorbel::render::detail
