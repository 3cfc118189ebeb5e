/*
 * Records strokes with the rows they may touch, then replays the list once per horizontal band,
 * skipping strokes that miss the band. The bands share no rows, so the order of strokes matters
 * only within a band, and there it is the list's order. Either way of drawing empties the list.
 */
#include "art/flux/banded_strokes.h"

#include <algorithm>
#include <cmath>

#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>

#include "common/saturate.h"
#include "render/stroke.h"

namespace quorbel::art::flux {

struct BandedStrokes::Scratches {
    tbb::enumerable_thread_specific<render::StrokeScratch> per_thread;
};

BandedStrokes::BandedStrokes(render::Canvas& canvas, std::int64_t band_rows)
    : canvas_(canvas), band_rows_(std::max<std::int64_t>(band_rows, 1)), scratches_(std::make_unique<Scratches>()) {}

// Defaulted here because unique_ptr can only delete Scratches where the type is complete.
BandedStrokes::~BandedStrokes() = default;

void BandedStrokes::add(std::span<const render::Point> points, double half_width, render::Paint paint) {
    // front() below needs at least one point.
    if (points.empty()) return;
    double lo = points.front().y;
    double hi = lo;
    for (const render::Point& p : points) {
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
    }
    // The stroke's capsule boxes reach max(half-width, 0.5) + 1 pixels past
    // its points; one pixel more absorbs the rounding of the products.
    const double reach = std::max(half_width, 0.5) + 2.0;
    // Points are in units but the half-width is already in pixels, so only the points are scaled.
    // At scale 1000, y from 0.25 to 0.5 and half-width 3 give reach 5 and rows 245 to 505.
    const double scale = canvas_.scale;
    marks_.push_back({points, half_width, paint, saturating_cast<std::int64_t>(std::floor(lo * scale - reach)),
                      saturating_cast<std::int64_t>(std::ceil(hi * scale + reach))});
}

void BandedStrokes::add_owned(std::vector<render::Point> points, double half_width, render::Paint paint) {
    // Moving a vector keeps its buffer, so the span recorded stays valid
    // however the list of owned vectors grows.
    owned_.push_back(std::move(points));
    // The span must come from the stored vector, since the parameter has been moved from.
    add(owned_.back(), half_width, paint);
}

void BandedStrokes::clear() {
    marks_.clear();
    owned_.clear();
}

void BandedStrokes::draw() {
    if (marks_.empty()) return;
    render::Canvas& canvas = canvas_;
    const auto height = static_cast<std::int64_t>(canvas.height);
    const std::int64_t rows = band_rows_;
    // Rounded up so the remainder gets a band: 100 rows in bands of 31 make 4, the last covering
    // rows 93 to 99.
    const std::int64_t bands = (height + rows - 1) / rows;
    const std::uint64_t entries = canvas.width * static_cast<std::uint64_t>(rows);
    tbb::parallel_for(
        tbb::blocked_range<std::int64_t>(0, bands, 1),
        [&](const tbb::blocked_range<std::int64_t>& range) {
            render::StrokeScratch& scratch = scratches_->per_thread.local();
            // Grown only when too small, so later draws reuse the buffer.
            if (scratch.coverage.size() < entries) scratch.coverage.assign(entries, 0.0f);
            for (std::int64_t b = range.begin(); b != range.end(); ++b) {
                const render::RowBand band{b * rows, std::min(height, (b + 1) * rows) - 1};
                for (const Mark& m : marks_) {
                    if (m.last_row < band.first || m.first_row > band.last) continue;
                    render::stroke_polyline_band(canvas, scratch, band, m.points,
                                                 render::constant_half_width(m.half_width), m.paint);
                }
            }
        },
        tbb::simple_partitioner{});
    // parallel_for returns only when its bands are done, so the points are no longer read here.
    clear();
}

void BandedStrokes::draw_sequential() {
    for (const Mark& m : marks_) {
        render::stroke_polyline(canvas_, m.points, render::constant_half_width(m.half_width), m.paint);
    }
    clear();
}

std::int64_t flux_band_rows(const render::Canvas& canvas) {
    // About 48 bands: 31 rows on the preview, 96-row bands at print size.
    return std::clamp<std::int64_t>(static_cast<std::int64_t>(canvas.height) / 48, 16, 96);
}

}  // namespace quorbel::art::flux
