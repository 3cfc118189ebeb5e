#pragma once
// Drawing a run of shapes band by band on the pool. Every band replays the
// same shapes in the same order, limited to its own rows, so each pixel
// sees the blends of the one-thread drawing in the same order and the
// canvas gets the same bits at any thread count.
#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cstdint>

#include "art/strata/ridge.h"
#include "render/canvas.h"
#include "render/row_band.h"

namespace quorbel::art::strata {

// Rows per band: enough that a ridge's drawing touches only a few bands,
// few enough that a preview still gives every thread work.
inline constexpr std::int64_t STRATA_BAND_ROWS = 32;

class BandPainter {
public:
    BandPainter(const render::Canvas& canvas, std::int64_t band_rows)
        : band_rows_(std::clamp<std::int64_t>(band_rows, 1, std::max<std::int64_t>(static_cast<std::int64_t>(canvas.height), 1))),
          height_(static_cast<std::int64_t>(canvas.height)),
          scratch_([coverage = canvas.width * static_cast<std::uint64_t>(band_rows_)] {
              BandScratch s;
              s.stroke.coverage.assign(coverage, 0.0f);
              return s;
          }) {}

    // Calls draw(band, scratch) once for every band of the canvas.
    template <class F>
    void for_each_band(const F& draw) {
        const std::int64_t bands = (height_ + band_rows_ - 1) / band_rows_;
        tbb::parallel_for(tbb::blocked_range<std::int64_t>(0, bands, 1),
                          [&](const tbb::blocked_range<std::int64_t>& range) {
                              BandScratch& scratch = scratch_.local();
                              for (std::int64_t b = range.begin(); b != range.end(); ++b) {
                                  const std::int64_t first = b * band_rows_;
                                  draw(render::RowBand{first, std::min(first + band_rows_, height_) - 1}, scratch);
                              }
                          });
    }

private:
    std::int64_t band_rows_;
    std::int64_t height_;
    tbb::enumerable_thread_specific<BandScratch> scratch_;
};

}  // namespace quorbel::art::strata
