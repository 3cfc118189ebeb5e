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

namespace quorbel::art::flux {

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

    std::size_t size() const { return marks_.size(); }

private:
    struct Mark {
        std::span<const render::Point> points;
        double half_width = 0;
        render::Paint paint;
        // Canvas rows the stroke may touch (a superset), both ends included.
        std::int64_t first_row = 0;
        std::int64_t last_row = -1;
    };
    struct Scratches;

    void clear();

    render::Canvas& canvas_;
    std::int64_t band_rows_;
    std::unique_ptr<Scratches> scratches_;  // one stroke scratch per pool thread, kept between draws
    std::vector<Mark> marks_;
    std::vector<std::vector<render::Point>> owned_;
};

// Band height for a canvas: enough bands to keep the pool busy, each tall
// enough that a band's share of a stroke outweighs the cost of finding it.
std::int64_t flux_band_rows(const render::Canvas& canvas);

}  // namespace quorbel::art::flux
