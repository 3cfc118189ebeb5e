#include "art/strata/halo.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/saturate.h"
#include "render/disc.h"

namespace quorbel::art::strata {

namespace {

bool same_bits(const render::Rgb& a, const render::Rgb& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

void paint_halo(render::Canvas& canvas, double cx, double cy, std::span<const double> radii,
                const render::Paint& paint) {
    if (radii.empty()) return;
    const double s = canvas.scale;
    std::vector<double> r_px;
    r_px.reserve(radii.size());
    for (double r : radii) r_px.push_back(r * s);
    // The one-visit form is written for the halo's own paint, a Normal blend
    // without grain (grain would give equal colours different blends); any
    // other paint, unsorted radii and discs below half a pixel (drawn as
    // splats) go disc by disc.
    const bool fused = r_px.front() >= 0.5 && std::is_sorted(r_px.begin(), r_px.end()) &&
                       paint.blend == render::BlendMode::Normal && !(paint.grain > 0.0f);
    if (!fused) {
        for (double r : radii) render::fill_disc(canvas, cx, cy, r, paint);
        return;
    }
    const double px_cx = cx * s;
    const double px_cy = cy * s;
    const double widest = r_px.back();
    // The widest disc's box holds every pixel any disc covers.
    const auto to_i64 = [](double v) { return saturating_cast<std::int64_t>(v); };
    const std::int64_t bx0 = std::max<std::int64_t>(0, to_i64(std::floor(px_cx - widest - 1.0)));
    const std::int64_t bx1 =
        std::min(static_cast<std::int64_t>(canvas.width) - 1, to_i64(std::ceil(px_cx + widest + 1.0)));
    const std::int64_t by0 = std::max<std::int64_t>(0, to_i64(std::floor(px_cy - widest - 1.0)));
    const std::int64_t by1 =
        std::min(static_cast<std::int64_t>(canvas.height) - 1, to_i64(std::ceil(px_cy + widest + 1.0)));
    if (bx0 > bx1 || by0 > by1) return;

    const std::int64_t discs = static_cast<std::int64_t>(r_px.size());
    tbb::parallel_for(tbb::blocked_range<std::int64_t>(by0, by1 + 1), [&](const tbb::blocked_range<std::int64_t>& ys) {
        for (std::int64_t y = ys.begin(); y != ys.end(); ++y) {
            const double dy = (static_cast<double>(y) + 0.5) - px_cy;
            const std::uint64_t row = static_cast<std::uint64_t>(y) * canvas.width;
            // A pixel that the discs from `first` on all cover fully takes
            // the same blends as any other such pixel with the same first
            // disc: with the same colour before, it has the same colour after.
            // Along a row of a smooth background most pixels repeat the last.
            std::int64_t memo_first = -1;
            render::Rgb memo_in;
            render::Rgb memo_out;
            for (std::int64_t x = bx0; x <= bx1; ++x) {
                const double dx = (static_cast<double>(x) + 0.5) - px_cx;
                const double d = std::sqrt(dx * dx + dy * dy);
                // The discs grow, so the ones before the first that reaches
                // the pixel miss it too; one more is tried in case the
                // search and the coverage round differently.
                std::int64_t first = std::upper_bound(r_px.begin(), r_px.end(), d - 0.5) - r_px.begin();
                if (first > 0) --first;
                while (first < discs && !(std::clamp(r_px[static_cast<std::size_t>(first)] + 0.5 - d, 0.0, 1.0) > 0.0)) {
                    ++first;
                }
                if (first == discs) continue;
                const std::uint64_t index = row + static_cast<std::uint64_t>(x);
                render::Rgb& pixel = canvas.pixels[index];
                const bool full = std::clamp(r_px[static_cast<std::size_t>(first)] + 0.5 - d, 0.0, 1.0) == 1.0;
                if (full && first == memo_first && same_bits(pixel, memo_in)) {
                    pixel = memo_out;
                    continue;
                }
                const render::Rgb before = pixel;
                for (std::int64_t k = first; k < discs; ++k) {
                    const double cov = std::clamp(r_px[static_cast<std::size_t>(k)] + 0.5 - d, 0.0, 1.0);
                    if (cov > 0.0) {
                        render::blend_pixel_as<render::BlendMode::Normal>(canvas, index, paint,
                                                                          static_cast<float>(cov));
                    }
                }
                if (full) {
                    memo_first = first;
                    memo_in = before;
                    memo_out = pixel;
                }
            }
        }
    });
}

}  // namespace quorbel::art::strata
