// The Flux style's stages on real inputs: the strands traced and kept, the
// time of the sequential tracing, and the drawing at the preview and the
// print size, painted in bands on the pool and on one thread, with the
// pool's speed-up. The whole preview and export against their targets are
// in art_bench.
//
//   flux_bench [PATH...]   (default: a small, a medium and a large
//                                 file of this machine)
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "art/content_rect.h"
#include "art/flux/flux_drawing.h"
#include "art/flux/flux_passes.h"
#include "art/palette.h"
#include "art/settings.h"
#include "render/font.h"

namespace {

using namespace quorbel;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The painter's context as render_artwork builds it for the start values
// (framed portrait, automatic palette, variation 0) with the style Flux.
struct Scene {
    art::Palette palette;
    render::Canvas canvas;
    std::atomic<bool> cancel{false};
    art::ProgressCallback progress = [](float) {};

    Scene(const analysis::Genome& g, std::uint64_t long_side)
        : palette(art::build_palette(g, art::PaletteChoice::Auto, 0)),
          canvas(art::canvas_size(art::Aspect::Portrait, long_side).width, long_side, palette.background) {
        canvas.seed = g.digest_seed;
    }

    art::StyleContext context(const analysis::Genome& g, const render::Fonts& fonts) const {
        const std::uint64_t h = art::mix_seed(art::mix_seed(1, 0), g.digest_seed);
        return {g, palette, fonts, cancel, progress, art::content_rect(canvas, true), art::seed_art_rng(h)};
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) inputs.emplace_back(argv[i]);
    if (inputs.empty()) inputs = {"/usr/bin/gzip", "/usr/lib/x86_64-linux-gnu/libcrypto.so.3", "/usr/bin/node"};
    const render::Fonts fonts = render::load_fonts();
    for (const fs::path& input : inputs) {
        const auto genome = analysis::analyze_path(input, [](float, std::string_view) {});
        if (!genome) {
            std::fprintf(stderr, "%s: %s\n", input.c_str(), genome.error().c_str());
            return 1;
        }
        std::printf("%s (%llu bytes)\n", input.c_str(), static_cast<unsigned long long>(genome->length));
        for (const std::uint64_t side : {1500u, 6144u}) {
            Scene pool(*genome, side);
            Scene one(*genome, side);
            const art::StyleContext ctx = pool.context(*genome, fonts);
            Clock::time_point start = Clock::now();
            const auto strands = art::flux::trace_flux_strands(ctx);
            const double trace_ms = ms_since(start);
            start = Clock::now();
            art::flux::draw_flux_strands(pool.canvas, ctx, *strands, render::Replay::Bands);
            const double pool_ms = ms_since(start);
            start = Clock::now();
            art::flux::draw_flux_strands(one.canvas, one.context(*genome, fonts), *strands, render::Replay::Sequential);
            const double one_ms = ms_since(start);
            std::printf(
                "  %4llu px: traced %6llu kept %5zu (%zu wide, %zu thin)  trace %6.1f ms  draw %7.1f ms "
                "on the pool, %7.1f ms on one thread (%.1fx)%s\n",
                static_cast<unsigned long long>(side), static_cast<unsigned long long>(strands->traced),
                strands->strokes.size(), strands->pass1_count, strands->strokes.size() - strands->pass1_count, trace_ms,
                pool_ms, one_ms, one_ms / pool_ms, pool.canvas.pixels == one.canvas.pixels ? "" : "  BITS DIFFER");
        }
    }
    return 0;
}
