#pragma once
// Strokes recorded first and then painted in horizontal bands on the pool.
// Every band replays the same strokes in the same order, and a stroke
// limited to a band gives that band's pixels exactly the bits of the whole
// stroke, so the canvas gets the bits of drawing the strokes one after the
// other on one thread.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "render/canvas.h"
#include "render/point.h"

namespace quorbel::art {

class BandedStrokes {
public:
    // Strokes for `canvas`, painted `band_rows` canvas rows per task.
    BandedStrokes(render::Canvas& canvas, std::int64_t band_rows);
    ~BandedStrokes();
    BandedStrokes(const BandedStrokes&) = delete;
    BandedStrokes& operator=(const BandedStrokes&) = delete;

    // Records a stroke of `points` (units) with a constant half-width in
    // pixels. The points are not copied: they must outlive the next draw.
    void add(std::span<const render::Point> points, double half_width, render::Paint paint);
    // Records a stroke whose points the batch keeps until the next draw.
    void add_owned(std::vector<render::Point> points, double half_width, render::Paint paint);

    // Paints the strokes recorded since the last draw, in order, and
    // forgets them.
    void draw();

    // The same on one thread, as plain whole-canvas strokes: what draw()
    // must reproduce bit for bit.
    void draw_sequential();

private:
    // The segments of a stroke that may touch one band: a band is handed
    // only those, first..last (both included), since the others leave its
    // pixels alone; empty when first > last.
    struct SegmentRange {
        std::uint32_t first = 1;
        std::uint32_t last = 0;
    };
    struct Mark {
        std::span<const render::Point> points;
        double half_width = 0;
        render::Paint paint;
        std::int64_t first_band = 0;   // the bands the stroke may touch,
        std::int64_t band_count = 0;   // with their segment ranges from
        std::size_t ranges = 0;        // ranges_[ranges] on
    };
    struct Scratches;

    void clear();

    render::Canvas& canvas_;
    std::int64_t band_rows_;
    std::int64_t bands_;
    std::unique_ptr<Scratches> scratches_;  // one stroke scratch per pool thread, kept between draws
    std::vector<Mark> marks_;
    std::vector<SegmentRange> ranges_;
    std::vector<std::vector<render::Point>> owned_;
};

// Band height for a canvas: enough bands to keep the pool busy, each tall
// enough that a band's share of a stroke outweighs the cost of finding it.
std::int64_t stroke_band_rows(const render::Canvas& canvas);

}  // namespace quorbel::art
