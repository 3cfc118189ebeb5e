#pragma once
// Shapes recorded first and painted afterwards in horizontal bands on the
// pool. A style's choices fix what is drawn and in which order; the drawing
// itself changes each pixel only through blends in that order. Every band
// replays all recorded shapes in recording order, each limited to the band's
// rows, and a shape limited to a band gives the band's pixels exactly the
// bits of the whole shape: the canvas gets the bits of drawing one shape
// after the other on one thread, at any band height and thread count. Each
// worker's scratch lives in here.
#include <cstdint>
#include <memory>
#include <span>
#include <variant>
#include <vector>

#include "render/canvas.h"
#include "render/edge.h"
#include "render/fill.h"
#include "render/fill_paint.h"
#include "render/point.h"
#include "render/row_band.h"

namespace quorbel::render {

// How a DrawList paints what it recorded.
enum class Replay {
    Bands,       // in bands on the pool
    Sequential,  // the shapes one after the other with the whole-canvas primitives, on the calling
                 // thread: the drawing the bands reproduce, for comparing against
};

class DrawList {
public:
    // Shapes for `canvas`, painted as `replay` says.
    explicit DrawList(Canvas& canvas, Replay replay = Replay::Bands);
    // Shapes painted in bands of `band_rows` rows: every height gives the
    // same bits.
    DrawList(Canvas& canvas, std::int64_t band_rows);
    ~DrawList();
    DrawList(const DrawList&) = delete;
    DrawList& operator=(const DrawList&) = delete;

    const Canvas& canvas() const { return canvas_; }

    // stroke_polyline of `points` (units) with a constant half-width in
    // pixels. The points are not copied: they must outlive the next draw().
    void stroke(std::span<const Point> points, double half_width, const Paint& paint);
    // The same with points the list keeps until the next draw().
    void stroke(std::vector<Point>&& points, double half_width, const Paint& paint);

    // fill_edges of `edges` (units), which are not copied: they must outlive
    // the next draw(). The paint is copied.
    template <FillPaint P>
    void fill(std::span<const Edge> edges, BlendMode blend, const P& paint, float grain);
    // fill_rings; the list keeps the rings' edges until the next draw().
    template <FillPaint P>
    void fill_rings(std::span<const std::vector<Point>> rings, BlendMode blend, const P& paint, float grain);

    // fill_disc around one centre (units) for each of `radii` (units), in
    // that order.
    void discs(double cx, double cy, std::span<const double> radii, const Paint& paint);

    // fill_rect_exact of the rectangle with corners (xa, ya), (xb, yb) in units.
    void rect(double xa, double ya, double xb, double yb, const Paint& paint);

    // Paints the shapes recorded since the last draw(), in order, and
    // forgets them.
    void draw();

private:
    struct Scratch;
    struct Workers;

    // A fill's paint is held by the list and known to the replay through
    // the one function that fills with its type.
    using FillFn = void (*)(Canvas& canvas, Scratch* scratch, RowBand band, std::span<const Edge> edges,
                            BlendMode blend, const void* paint, float grain);
    struct StrokeShape {
        std::span<const Point> points;
        double half_width = 0;
        Paint paint;
        std::size_t ranges = 0;  // its segment ranges, one per band it spans, from ranges_[ranges] on
    };
    struct FillShape {
        std::span<const Edge> edges;
        BlendMode blend = BlendMode::Normal;
        float grain = 0;
        const void* paint = nullptr;
        FillFn fill_fn = nullptr;
    };
    struct DiscsShape {
        double cx = 0;  // pixels
        double cy = 0;
        std::size_t first = 0;  // radii_[first, first + count), pixels
        std::size_t count = 0;
        Paint paint;
    };
    struct RectShape {
        double xa = 0, ya = 0, xb = 0, yb = 0;
        Paint paint;
    };
    struct Shape {
        std::int64_t first_band = 0;  // the bands the shape may touch, both included
        std::int64_t last_band = -1;
        std::variant<StrokeShape, FillShape, DiscsShape, RectShape> what;
    };
    // The segments of a stroke that may touch one band, first..last (both
    // included): a band is handed only those, since the others leave its
    // pixels alone; empty when first > last.
    struct SegmentRange {
        std::uint32_t first = 1;
        std::uint32_t last = 0;
    };

    template <FillPaint P>
    static void fill_with(Canvas& canvas, Scratch* scratch, RowBand band, std::span<const Edge> edges, BlendMode blend,
                          const void* paint, float grain);
    static std::vector<float>& accum_of(Scratch& scratch);

    void add_fill(std::span<const Edge> edges, BlendMode blend, std::shared_ptr<const void> paint, FillFn fill_fn,
                  float grain);
    // The bands holding rows first..last (pixel heights, rounded outward); a
    // bound that is not a number reaches the canvas's edge.
    std::pair<std::int64_t, std::int64_t> bands_of(double first, double last) const;
    void paint_band(Scratch& scratch, RowBand band, std::int64_t b) const;
    void paint_whole() const;
    void clear();

    Canvas& canvas_;
    Replay replay_;
    std::int64_t band_rows_;
    std::int64_t bands_;
    std::unique_ptr<Workers> workers_;  // one scratch per pool thread, kept between draws
    std::vector<Shape> shapes_;
    std::vector<SegmentRange> ranges_;
    std::vector<double> radii_;
    std::vector<std::vector<Point>> owned_points_;
    std::vector<std::vector<Edge>> owned_edges_;
    std::vector<std::shared_ptr<const void>> paints_;
};

template <FillPaint P>
void DrawList::fill_with(Canvas& canvas, Scratch* scratch, RowBand band, std::span<const Edge> edges, BlendMode blend,
                         const void* paint, float grain) {
    const P& p = *static_cast<const P*>(paint);
    if (scratch == nullptr) {
        fill_edges(canvas, edges, blend, p, grain);
    } else {
        detail::fill_edges_band(canvas, accum_of(*scratch), band, edges, blend, p, grain);
    }
}

template <FillPaint P>
void DrawList::fill(std::span<const Edge> edges, BlendMode blend, const P& paint, float grain) {
    add_fill(edges, blend, std::make_shared<const P>(paint), &fill_with<P>, grain);
}

template <FillPaint P>
void DrawList::fill_rings(std::span<const std::vector<Point>> rings, BlendMode blend, const P& paint, float grain) {
    // Moving a vector keeps its buffer, so the span recorded stays valid
    // however the list of owned vectors grows.
    owned_edges_.push_back(ring_edges(rings));
    fill(owned_edges_.back(), blend, paint, grain);
}

}  // namespace quorbel::render
