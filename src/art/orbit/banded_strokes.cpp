#include "art/orbit/banded_strokes.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/saturate.h"
#include "render/stroke.h"

namespace quorbel::art::orbit {

namespace {

// Rows per band: small enough that the bands outnumber the pool's threads
// many times over (the strokes crowd into parts of the canvas), large
// enough that a stroke crosses few of them.
constexpr std::int64_t BAND_ROWS = 32;

// The rows a stroke can touch: its points' extent widened by the widest
// capsule box reaches (half-width, at least half a pixel, plus one).
render::RowBand stroke_rows(const StrokeJob& stroke, double scale) {
    double lo = stroke.points.front().y;
    double hi = lo;
    for (const render::Point& p : stroke.points) {
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
    }
    const double reach = std::max(stroke.half_width * scale, 0.5) + 2.0;
    return {saturating_cast<std::int64_t>(std::floor(lo * scale - reach)),
            saturating_cast<std::int64_t>(std::ceil(hi * scale + reach))};
}

}  // namespace

bool stroke_in_bands(render::Canvas& canvas, std::span<const StrokeJob> strokes, const std::atomic<bool>& cancel) {
    std::vector<render::RowBand> reach;
    reach.reserve(strokes.size());
    for (const StrokeJob& s : strokes) reach.push_back(s.points.empty() ? render::RowBand{} : stroke_rows(s, canvas.scale));
    const auto height = static_cast<std::int64_t>(canvas.height);
    const auto width = static_cast<std::size_t>(canvas.width);
    const std::int64_t bands = (height + BAND_ROWS - 1) / BAND_ROWS;
    // One pass over all strokes per band: the bands never wait for each
    // other, which on a busy machine matters more than the work itself.
    std::atomic<bool> stopped{false};
    tbb::parallel_for(std::int64_t{0}, bands, [&](std::int64_t b) {
        const render::RowBand rows{b * BAND_ROWS, std::min(height, (b + 1) * BAND_ROWS) - 1};
        // The band's own rows of the canvas's coverage scratch are its
        // scratch: all zero between strokes, and no other band uses them.
        const std::span<float> coverage(canvas.coverage.data() + static_cast<std::size_t>(rows.first) * width,
                                        static_cast<std::size_t>(rows.last - rows.first + 1) * width);
        std::vector<std::uint32_t> touched;
        for (std::size_t i = 0; i < strokes.size(); ++i) {
            if (strokes[i].cancel_point && cancel.load(std::memory_order_relaxed)) {
                stopped.store(true, std::memory_order_relaxed);
                return;
            }
            if (reach[i].last < rows.first || reach[i].first > rows.last) continue;
            const StrokeJob& s = strokes[i];
            render::stroke_polyline_rows(canvas, render::StrokeScratch{coverage, touched}, rows, s.points,
                                         render::constant_half_width(s.half_width * canvas.scale), s.paint);
        }
    });
    return !stopped.load();
}

}  // namespace quorbel::art::orbit
