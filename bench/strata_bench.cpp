// Strata's own painting (the painter alone, on the canvas render_artwork
// hands it) at the preview's and the largest print's long side: drawn band
// by band on the pool, against the same shapes drawn one after the other on
// one thread. Both give the same bits; the ratio is what the bands buy.
//
//   strata_bench [PATH]   (default: /usr/bin/cmake)
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>

#include "analysis/analysis.h"
#include "art/content_rect.h"
#include "art/mat.h"
#include "art/palette.h"
#include "art/strata/strata.h"
#include "render/font.h"

namespace {

using namespace quorbel;
using Clock = std::chrono::steady_clock;

// The best of three paints, in milliseconds, each on a fresh canvas.
double paint_ms(const analysis::Genome& genome, const art::Palette& palette, const render::Fonts& fonts,
                std::uint64_t long_side, render::Replay replay) {
    const std::atomic<bool> cancel{false};
    const art::ProgressCallback progress = [](float) {};
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        render::Canvas canvas(long_side * 4 / 5, long_side, art::MAT_COLOR);
        canvas.seed = genome.digest_seed;
        const art::ContentRect rect = art::content_rect(canvas, true);
        art::paint_content_gradient(canvas, rect, palette);
        const art::StyleContext ctx{genome, palette, fonts, cancel, progress, rect, art::seed_art_rng(0)};
        const Clock::time_point start = Clock::now();
        art::strata::paint_strata(canvas, ctx, replay);
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : "/usr/bin/cmake";
    const auto genome = analysis::analyze_path(path, [](float, std::string_view) {});
    if (!genome) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), genome.error().c_str());
        return 1;
    }
    const render::Fonts fonts = render::load_fonts();
    std::printf("%s, %zu regions\n", path.c_str(), genome->regions.size());
    for (art::PaletteChoice choice : {art::PaletteChoice::Nocturne, art::PaletteChoice::Paper}) {
        const art::Palette palette = art::build_palette(*genome, choice, 0);
        for (std::uint64_t side : {std::uint64_t{1500}, std::uint64_t{6144}}) {
            const double banded = paint_ms(*genome, palette, fonts, side, render::Replay::Bands);
            double single = 0;
            tbb::task_arena(1).execute(
                [&] { single = paint_ms(*genome, palette, fonts, side, render::Replay::Sequential); });
            std::printf("  %-8s %5llu px  bands %8.1f ms  one thread %8.1f ms  speed-up %.2f\n",
                        std::string(palette.name).c_str(), static_cast<unsigned long long>(side), banded, single,
                        single / banded);
        }
    }
}
