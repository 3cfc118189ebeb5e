#include "render/draw_list.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>

#include "common/saturate.h"
#include "render/disc.h"
#include "render/rect.h"
#include "render/stroke.h"

namespace quorbel::render {

// What one pool thread needs to draw into a band of rows.
struct DrawList::Scratch {
    std::vector<float> accum;
    detail::StrokeScratch stroke;
};

struct DrawList::Workers {
    tbb::enumerable_thread_specific<Scratch> scratch;
};

namespace {

// Rows per band: tall enough that a band's share of a shape outweighs the
// cost of finding it, low enough that a band's stroke scratch stays in the
// cache and that even the preview gives every thread several bands.
constexpr std::int64_t BAND_ROWS = 32;

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

}  // namespace

DrawList::DrawList(Canvas& canvas, Replay replay) : DrawList(canvas, BAND_ROWS) { replay_ = replay; }

DrawList::DrawList(Canvas& canvas, std::int64_t band_rows)
    : canvas_(canvas),
      replay_(Replay::Bands),
      band_rows_(std::max<std::int64_t>(band_rows, 1)),
      bands_((static_cast<std::int64_t>(canvas.height) + band_rows_ - 1) / band_rows_),
      workers_(std::make_unique<Workers>()) {}

DrawList::~DrawList() = default;

std::vector<float>& DrawList::accum_of(Scratch& scratch) { return scratch.accum; }

std::pair<std::int64_t, std::int64_t> DrawList::bands_of(double first, double last) const {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const auto band = [&](double row) {
        return std::clamp<std::int64_t>(saturating_cast<std::int64_t>(row) / band_rows_, 0, bands_ - 1);
    };
    return {band(std::isnan(first) ? -inf : std::floor(first)), band(std::isnan(last) ? inf : std::ceil(last))};
}

void DrawList::stroke(std::span<const Point> points, double half_width, const Paint& paint) {
    if (points.empty() || bands_ == 0) return;
    // A segment's capsule box reaches max(half-width, 0.5) + 1 pixels past
    // its ends; one pixel more absorbs the rounding of the products.
    const double reach = std::max(half_width, 0.5) + 2.0;
    const double scale = canvas_.scale;
    const std::size_t segments = points.size() == 1 ? 1 : points.size() - 1;
    const auto segment_bands = [&](std::size_t j) {
        const double y0 = points[j].y * scale;
        const double y1 = points[std::min(j + 1, points.size() - 1)].y * scale;
        return bands_of(std::min(y0, y1) - reach, std::max(y0, y1) + reach);
    };
    std::int64_t lo_band = bands_;
    std::int64_t hi_band = -1;
    for (std::size_t j = 0; j < segments; ++j) {
        const auto [lo, hi] = segment_bands(j);
        lo_band = std::min(lo_band, lo);
        hi_band = std::max(hi_band, hi);
    }
    const std::size_t offset = ranges_.size();
    ranges_.resize(offset + static_cast<std::size_t>(hi_band - lo_band + 1));
    for (std::size_t j = 0; j < segments; ++j) {
        const auto [lo, hi] = segment_bands(j);
        for (std::int64_t b = lo; b <= hi; ++b) {
            SegmentRange& r = ranges_[offset + static_cast<std::size_t>(b - lo_band)];
            const auto index = static_cast<std::uint32_t>(j);
            if (r.first > r.last) {
                r = {index, index};
            } else {
                r.last = index;
            }
        }
    }
    shapes_.push_back({lo_band, hi_band, StrokeShape{points, half_width, paint, offset}});
}

void DrawList::stroke(std::vector<Point>&& points, double half_width, const Paint& paint) {
    // Moving a vector keeps its buffer, so the span recorded stays valid
    // however the list of owned vectors grows.
    owned_points_.push_back(std::move(points));
    stroke(owned_points_.back(), half_width, paint);
}

void DrawList::add_fill(std::span<const Edge> edges, BlendMode blend, std::shared_ptr<const void> paint, FillFn fill_fn,
                        float grain) {
    const detail::FillBox box = detail::fill_box(canvas_, edges);
    if (edges.empty() || box.w <= 0 || box.h <= 0 || bands_ == 0) return;  // draws nothing
    const auto [lo, hi] = bands_of(static_cast<double>(box.y0), static_cast<double>(box.y0 + box.h - 1));
    shapes_.push_back({lo, hi, FillShape{edges, blend, grain, paint.get(), fill_fn}});
    paints_.push_back(std::move(paint));
}

void DrawList::discs(double cx, double cy, std::span<const double> radii, const Paint& paint) {
    if (radii.empty() || bands_ == 0) return;
    // The pixel values fill_disc works with, once for every band.
    const double s = canvas_.scale;
    const std::size_t first = radii_.size();
    double widest = 0.0;
    for (double r : radii) {
        radii_.push_back(r * s);
        widest = std::max(widest, r * s);  // not-a-number never wins
    }
    // The box of raster_annulus reaches a pixel beyond the radius, and a
    // splat a pixel beyond its centre; one more absorbs rounding.
    const double reach = widest + 2.0;
    const auto [lo, hi] = bands_of(cy * s - reach, cy * s + reach);
    shapes_.push_back({lo, hi, DiscsShape{cx * s, cy * s, first, radii.size(), paint}});
}

void DrawList::rect(double xa, double ya, double xb, double yb, const Paint& paint) {
    if (bands_ == 0) return;
    const double s = canvas_.scale;
    const auto [lo, hi] = bands_of(std::min(ya, yb) * s - 1.0, std::max(ya, yb) * s + 1.0);
    shapes_.push_back({lo, hi, RectShape{xa, ya, xb, yb, paint}});
}

void DrawList::paint_band(Scratch& scratch, RowBand band, std::int64_t b) const {
    Canvas& canvas = canvas_;
    for (const Shape& shape : shapes_) {
        if (b < shape.first_band || b > shape.last_band) continue;
        std::visit(
            Overloaded{
                [&](const StrokeShape& s) {
                    const SegmentRange r = ranges_[s.ranges + static_cast<std::size_t>(b - shape.first_band)];
                    if (r.first > r.last) return;
                    // Segments first..last are the points first..last + 1; a
                    // one-point stroke is its own dot. The half-width is the
                    // same at every point, so a part of the stroke measures
                    // each pixel of the band as the whole stroke does.
                    const std::span<const Point> part =
                        s.points.size() == 1 ? s.points : s.points.subspan(r.first, r.last - r.first + 2);
                    detail::stroke_polyline_band(canvas, scratch.stroke, band, part, constant_half_width(s.half_width),
                                                 s.paint);
                },
                [&](const FillShape& f) { f.fill_fn(canvas, &scratch, band, f.edges, f.blend, f.paint, f.grain); },
                [&](const DiscsShape& d) {
                    detail::fill_concentric_discs_rows(canvas, d.cx, d.cy, std::span(radii_).subspan(d.first, d.count),
                                                       d.paint, band);
                },
                [&](const RectShape& r) {
                    detail::fill_rect_exact_rows(canvas, r.xa, r.ya, r.xb, r.yb, r.paint, band);
                },
            },
            shape.what);
    }
}

void DrawList::paint_whole() const {
    Canvas& canvas = canvas_;
    const RowBand all = whole_rows(canvas.height);
    for (const Shape& shape : shapes_) {
        std::visit(Overloaded{
                       [&](const StrokeShape& s) {
                           stroke_polyline(canvas, s.points, constant_half_width(s.half_width), s.paint);
                       },
                       [&](const FillShape& f) { f.fill_fn(canvas, nullptr, all, f.edges, f.blend, f.paint, f.grain); },
                       [&](const DiscsShape& d) {
                           for (std::size_t k = d.first; k < d.first + d.count; ++k) {
                               detail::fill_disc_rows(canvas, d.cx, d.cy, radii_[k], d.paint, all);
                           }
                       },
                       [&](const RectShape& r) { fill_rect_exact(canvas, r.xa, r.ya, r.xb, r.yb, r.paint); },
                   },
                   shape.what);
    }
}

void DrawList::draw() {
    if (shapes_.empty()) return;
    if (replay_ == Replay::Sequential) {
        paint_whole();
        clear();
        return;
    }
    const auto height = static_cast<std::int64_t>(canvas_.height);
    const std::int64_t rows = band_rows_;
    const std::uint64_t entries = canvas_.width * static_cast<std::uint64_t>(rows);
    tbb::parallel_for(
        tbb::blocked_range<std::int64_t>(0, bands_, 1),
        [&](const tbb::blocked_range<std::int64_t>& range) {
            Scratch& scratch = workers_->scratch.local();
            if (scratch.stroke.coverage.size() < entries) scratch.stroke.coverage.assign(entries, 0.0f);
            for (std::int64_t b = range.begin(); b != range.end(); ++b) {
                paint_band(scratch, {b * rows, std::min(height, (b + 1) * rows) - 1}, b);
            }
        },
        tbb::simple_partitioner{});
    clear();
}

void DrawList::clear() {
    shapes_.clear();
    ranges_.clear();
    radii_.clear();
    owned_points_.clear();
    owned_edges_.clear();
    paints_.clear();
}

}  // namespace quorbel::render
