#include "render/fill.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/saturate.h"

namespace quorbel::render::detail {

namespace {

// One row's cells; writes outside the row (possible only through rounding
// at the box's sides) are dropped rather than spilled into the next row.
struct RowCells {
    float* cells;
    std::int64_t stride;

    void add(std::int64_t col, float v) const {
        if (col >= 0 && col < stride) cells[col] += v;
    }
};

// Adds the area of one edge piece within a row (height |d|, pen from x to
// x_next) to the cells it crosses: the column it enters gets the area to
// its right within that column, the next ones the rest, so a running sum
// along the row yields the covered fraction of each pixel.
void accumulate_piece(const RowCells& row, float x, float x_next, float d) {
    const float lo = std::min(x, x_next);
    const float hi = std::max(x, x_next);
    // A pen that left the finite range (points astronomically far away)
    // has no meaningful area to give.
    if (!std::isfinite(lo) || !std::isfinite(hi)) return;
    const float lo_f = std::floor(lo);
    const std::int64_t i0 = to_i64(lo_f);
    const float hi_c = std::ceil(hi);
    const std::int64_t i1 = to_i64(hi_c);
    if (i1 <= i0 + 1) {
        const float m = (x + x_next) * 0.5f - lo_f;
        row.add(i0, d - d * m);
        row.add(i0 + 1, d * m);
        return;
    }
    const float s = 1.0f / (hi - lo);
    const float f0 = lo - lo_f;
    const float a0 = (0.5f * s) * (1.0f - f0) * (1.0f - f0);
    const float f1 = hi - hi_c + 1.0f;
    const float am = (0.5f * s) * f1 * f1;
    row.add(i0, d * a0);
    if (i1 == i0 + 2) {
        row.add(i0 + 1, (1.0f - a0 - am) * d);
    } else {
        const float a1 = (1.5f - f0) * s;
        row.add(i0 + 1, (a1 - a0) * d);
        const float ds = d * s;
        const std::int64_t first = std::max<std::int64_t>(i0 + 2, 0);
        const std::int64_t last = std::min<std::int64_t>(i1 - 2, row.stride - 1);
        for (std::int64_t c = first; c <= last; ++c) row.cells[c] += ds;
        const float a2 = a1 + s * static_cast<float>(i1 - i0 - 3);
        row.add(i1 - 1, (1.0f - a2 - am) * d);
    }
    row.add(i1, d * am);
}

void accumulate_edge(const Edge& e, double scale, const FillBox& box, float* cells) {
    const double ya = e.from.y * scale - static_cast<double>(box.y0);
    const double yb = e.to.y * scale - static_cast<double>(box.y0);
    if (std::abs(ya - yb) <= 1e-9) return;  // horizontal edges add nothing
    const double wd = static_cast<double>(box.w);
    const double xa = std::clamp(e.from.x * scale - static_cast<double>(box.x0), 0.0, wd);
    const double xb = std::clamp(e.to.x * scale - static_cast<double>(box.x0), 0.0, wd);
    const bool down = yb > ya;
    const float d_sign = down ? 1.0f : -1.0f;
    const float y_top = static_cast<float>(down ? ya : yb);
    const float y_bot = static_cast<float>(down ? yb : ya);
    const float x_top = static_cast<float>(down ? xa : xb);
    const float x_bot = static_cast<float>(down ? xb : xa);
    // An edge whose ends round to the same single-precision height adds
    // nothing in any row, but its slope would be infinite: skip it before it
    // turns a row's cells into not-a-number.
    if (y_bot - y_top == 0.0f) return;

    const std::int64_t r_begin = to_i64(std::max(y_top, 0.0f));
    const std::int64_t r_end = std::min(box.j1, std::max(to_i64(std::ceil(y_bot)), std::int64_t{0}));
    if (r_begin >= r_end) return;

    const float slope = (x_bot - x_top) / (y_bot - y_top);
    float x = x_top;
    if (y_top < 0.0f) x = x_top - slope * y_top;  // where the edge crosses the box's top
    // The pen steps from the edge's first row in the box even when the held
    // rows start lower, so it reaches them with the whole fill's bits.
    for (std::int64_t r = r_begin; r < r_end; ++r) {
        const float rf = static_cast<float>(r);
        const float dy = std::min(y_bot, rf + 1.0f) - std::max(y_top, rf);
        const float x_next = x + slope * dy;
        if (r >= box.j0) {
            accumulate_piece(RowCells{cells + (r - box.j0) * box.stride, box.stride}, x, x_next, d_sign * dy);
        }
        x = x_next;
    }
}

}  // namespace

FillBox fill_box(const Canvas& canvas, std::span<const Edge> edges) {
    const double scale = canvas.scale;
    double min_x = std::numeric_limits<double>::infinity();
    double min_y = min_x;
    double max_x = -min_x;
    double max_y = -min_x;
    for (const Edge& e : edges) {
        for (const Point& p : {e.from, e.to}) {
            const double x = p.x * scale;
            const double y = p.y * scale;
            if (x < min_x) min_x = x;
            if (x > max_x) max_x = x;
            if (y < min_y) min_y = y;
            if (y > max_y) max_y = y;
        }
    }
    FillBox box;
    box.x0 = std::max<std::int64_t>(0, to_i64(std::floor(min_x)));
    box.y0 = std::max<std::int64_t>(0, to_i64(std::floor(min_y)));
    const std::int64_t x1 = std::min(static_cast<std::int64_t>(canvas.width), to_i64(std::ceil(max_x)));
    const std::int64_t y1 = std::min(static_cast<std::int64_t>(canvas.height), to_i64(std::ceil(max_y)));
    if (x1 <= box.x0 || y1 <= box.y0) return FillBox{};
    box.w = x1 - box.x0;
    box.h = y1 - box.y0;
    box.stride = box.w + 2;
    box.j1 = box.h;
    return box;
}

FillBox accumulate_edges(const Canvas& canvas, std::span<const Edge> edges, std::vector<float>& accum, RowBand rows) {
    FillBox box = fill_box(canvas, edges);
    if (box.w <= 0 || box.h <= 0) return box;
    box.j0 = std::clamp(rows.first - box.y0, std::int64_t{0}, box.h);
    box.j1 = std::clamp(rows.last + 1 - box.y0, box.j0, box.h);
    if (box.j0 == box.j1) return box;

    accum.assign(static_cast<std::size_t>((box.j1 - box.j0) * box.stride), 0.0f);
    for (const Edge& e : edges) accumulate_edge(e, canvas.scale, box, accum.data());
    return box;
}

}  // namespace quorbel::render::detail

namespace quorbel::render {

std::vector<Edge> ring_edges(std::span<const std::vector<Point>> rings) {
    std::size_t count = 0;
    for (const auto& ring : rings) {
        if (ring.size() >= 3) count += ring.size();
    }
    std::vector<Edge> edges;
    edges.reserve(count);
    for (const auto& ring : rings) {
        const std::size_t n = ring.size();
        if (n < 3) continue;
        for (std::size_t j = 0; j < n; ++j) edges.push_back({ring[j], ring[(j + 1) % n]});
    }
    return edges;
}

}  // namespace quorbel::render
