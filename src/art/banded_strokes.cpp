/*
 * Splits the work into recording and painting. Recording finds, for each stroke, the bands its
 * segments may reach and keeps one segment range per band in a flat list shared by all strokes.
 * Painting runs one task per band, which walks the strokes in recorded order and draws just the
 * part its range names. Both ways of drawing empty the record at the end, while the per-thread
 * scratches stay for the next batch.
 */
#include "art/banded_strokes.h"

#include <algorithm>
#include <cmath>

#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>

#include "common/saturate.h"
#include "render/stroke.h"

namespace quorbel::art {

struct BandedStrokes::Scratches {
    tbb::enumerable_thread_specific<render::StrokeScratch> per_thread;
};

// The members are initialised in the order of their declaration, so band_rows_ is already at least
// 1 when it divides here. The division rounds up: 1000 rows in bands of 31 make 33 bands, the last
// with 8 rows.
BandedStrokes::BandedStrokes(render::Canvas& canvas, std::int64_t band_rows)
    : canvas_(canvas),
      band_rows_(std::max<std::int64_t>(band_rows, 1)),
      bands_((static_cast<std::int64_t>(canvas.height) + band_rows_ - 1) / band_rows_),
      scratches_(std::make_unique<Scratches>()) {}

// Defaulted here because the unique_ptr can only delete Scratches where that type is complete.
BandedStrokes::~BandedStrokes() = default;

// Two passes over the segments: the first finds the stroke's span of bands, the second fills one
// range for each band in it. The early return also protects the clamp below, whose upper limit
// would be -1 with no bands.
void BandedStrokes::add(std::span<const render::Point> points, double half_width, render::Paint paint) {
    if (points.empty() || bands_ == 0) return;
    // A segment's capsule box reaches max(half-width, 0.5) + 1 pixels past
    // its ends; one pixel more absorbs the rounding of the products.
    const double reach = std::max(half_width, 0.5) + 2.0;
    const double scale = canvas_.scale;
    // Rows above or below the canvas fall into the first or last band, so every segment gets a
    // valid band, even one that lies wholly outside.
    const auto band_of = [&](double y_px) {
        const std::int64_t row = saturating_cast<std::int64_t>(std::floor(y_px));
        return std::clamp<std::int64_t>(row / band_rows_, 0, bands_ - 1);
    };
    // A single point counts as one segment whose two ends are the same point.
    const std::size_t segments = points.size() == 1 ? 1 : points.size() - 1;
    std::int64_t lo_band = bands_;
    std::int64_t hi_band = -1;
    // With a half-width of 3 the reach is 5, so a segment from row 90 to row 100 covers rows 85 to
    // 105, which are bands 2 and 3 at 31 rows each.
    const auto segment_bands = [&](std::size_t j, auto&& fn) {
        const double y0 = points[j].y * scale;
        const double y1 = points[std::min(j + 1, points.size() - 1)].y * scale;
        fn(band_of(std::min(y0, y1) - reach), band_of(std::max(y0, y1) + reach));
    };
    for (std::size_t j = 0; j < segments; ++j) {
        segment_bands(j, [&](std::int64_t lo, std::int64_t hi) {
            lo_band = std::min(lo_band, lo);
            hi_band = std::max(hi_band, hi);
        });
    }
    const std::size_t offset = ranges_.size();
    // New entries start as first 1, last 0, which means empty until a segment lands in the band.
    ranges_.resize(offset + static_cast<std::size_t>(hi_band - lo_band + 1));
    for (std::size_t j = 0; j < segments; ++j) {
        segment_bands(j, [&](std::int64_t lo, std::int64_t hi) {
            for (std::int64_t b = lo; b <= hi; ++b) {
                SegmentRange& r = ranges_[offset + static_cast<std::size_t>(b - lo_band)];
                const auto index = static_cast<std::uint32_t>(j);
                // Segments arrive in rising order, so the first hit fixes the start and later ones
                // move only the end. If segments 2 and 7 touch a band, its range is 2..7,
                // including those between that may miss it.
                if (r.first > r.last) {
                    r = {index, index};
                } else {
                    r.last = index;
                }
            }
        });
    }
    // The ranges are kept as an index, not a pointer, because ranges_ may move its storage as more
    // strokes are added.
    marks_.push_back({points, half_width, paint, lo_band, hi_band - lo_band + 1, offset});
}

void BandedStrokes::add_owned(std::vector<render::Point> points, double half_width, render::Paint paint) {
    // Moving a vector keeps its buffer, so the span recorded stays valid
    // however the list of owned vectors grows.
    owned_.push_back(std::move(points));
    add(owned_.back(), half_width, paint);
}

void BandedStrokes::clear() {
    marks_.clear();
    ranges_.clear();
    owned_.clear();
}

void BandedStrokes::draw() {
    if (marks_.empty()) return;
    render::Canvas& canvas = canvas_;
    const auto height = static_cast<std::int64_t>(canvas.height);
    const std::int64_t rows = band_rows_;
    const std::uint64_t entries = canvas.width * static_cast<std::uint64_t>(rows);
    // A grain of 1 with the simple partitioner makes each band its own task. The marks and ranges
    // are only read while the tasks run.
    tbb::parallel_for(
        tbb::blocked_range<std::int64_t>(0, bands_, 1),
        [&](const tbb::blocked_range<std::int64_t>& range) {
            render::StrokeScratch& scratch = scratches_->per_thread.local();
            // Sized for a full band, which also covers a shorter last one.
            if (scratch.coverage.size() < entries) scratch.coverage.assign(entries, 0.0f);
            for (std::int64_t b = range.begin(); b != range.end(); ++b) {
                // Both rows are included: band 32 of 1000 rows at 31 each is 992..999.
                const render::RowBand band{b * rows, std::min(height, (b + 1) * rows) - 1};
                for (const Mark& m : marks_) {
                    if (b < m.first_band || b >= m.first_band + m.band_count) continue;
                    const SegmentRange r = ranges_[m.ranges + static_cast<std::size_t>(b - m.first_band)];
                    if (r.first > r.last) continue;
                    // Segments first..last are the points first..last + 1; a
                    // one-point stroke is its own dot. The half-width is the
                    // same at every point, so a part of the stroke measures
                    // each pixel of the band as the whole stroke does.
                    const std::span<const render::Point> part =
                        m.points.size() == 1 ? m.points : m.points.subspan(r.first, r.last - r.first + 2);
                    render::stroke_polyline_band(canvas, scratch, band, part,
                                                 render::constant_half_width(m.half_width), m.paint);
                }
            }
        },
        tbb::simple_partitioner{});
    // parallel_for returns only when all bands are finished, so no task still reads the points
    // when the record is emptied.
    clear();
}

void BandedStrokes::draw_sequential() {
    for (const Mark& m : marks_) {
        render::stroke_polyline(canvas_, m.points, render::constant_half_width(m.half_width), m.paint);
    }
    clear();
}

// The limits pull the count away from 48 at both ends: 480 rows make 30 bands of 16, and 9600 rows
// make 100 bands of 96.
std::int64_t stroke_band_rows(const render::Canvas& canvas) {
    // About 48 bands: 31 rows on the preview, 96-row bands at print size.
    return std::clamp<std::int64_t>(static_cast<std::int64_t>(canvas.height) / 48, 16, 96);
}

}  // namespace quorbel::art
