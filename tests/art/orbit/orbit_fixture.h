#pragma once
// Small genomes built field by field, and a painter harness around
// paint_orbit, for the Orbit tests.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/genome.h"
#include "art/content_rect.h"
#include "art/orbit/layout.h"
#include "art/orbit/orbit.h"
#include "art/palette.h"
#include "art/rng.h"
#include "art/settings.h"
#include "art/style_context.h"
#include "render/canvas.h"
#include "render/font.h"

namespace quorbel::art::orbit::test {

// Regions of the given sizes laid end to end; the length is their sum (at
// least 1), one window per 64 bytes.
inline analysis::Genome genome_with_regions(const std::vector<std::uint64_t>& sizes) {
    analysis::Genome g;
    std::uint64_t offset = 0;
    for (std::uint64_t size : sizes) {
        analysis::Region r;
        r.offset = offset;
        r.size = size;
        r.kind = analysis::RegionKind::Code;
        g.regions.push_back(r);
        offset += size;
    }
    g.length = std::max<std::uint64_t>(offset, 1);
    g.window_size = 64;
    g.windows.resize(std::max<std::uint64_t>(1, (g.length + 63) / 64));
    return g;
}

// A genome with something for every layer: regions of several kinds,
// windows, a histogram, repeats, strings, libraries and an entry point.
inline analysis::Genome rich_genome(std::uint64_t libraries) {
    analysis::Genome g = genome_with_regions({4096, 60000, 20000, 12000, 0, 3000});
    const analysis::RegionKind kinds[] = {analysis::RegionKind::Header,       analysis::RegionKind::Code,
                                          analysis::RegionKind::ReadOnlyData, analysis::RegionKind::Data,
                                          analysis::RegionKind::Padding,      analysis::RegionKind::Overlay};
    for (std::size_t i = 0; i < g.regions.size(); ++i) g.regions[i].kind = kinds[i];
    for (std::size_t i = 0; i < g.windows.size(); ++i) {
        g.windows[i].entropy = static_cast<float>((i * 37) % 100) / 100.0f;
        g.windows[i].zero_share = i % 50 == 0 ? 0.9f : 0.1f;
        g.windows[i].printable_share = i % 7 == 0 ? 0.8f : 0.2f;
    }
    for (std::size_t b = 0; b < 256; ++b) g.histogram[b] = (b * 7919) % 1000;
    for (std::uint32_t j = 0; j < 300; ++j) {
        g.repeats.push_back({(j * 331) % 50000, 50000 + (j * 127) % 40000, 400 - j});
    }
    for (std::uint64_t j = 0; j < 120; ++j) g.strings.push_back({"string number " + std::to_string(j), j * 800});
    for (std::uint64_t j = 0; j < libraries; ++j) {
        g.libraries.push_back(
            {"library-with-a-long-name-" + std::to_string(j) + ".dll", static_cast<std::uint32_t>(j * 13 % 40)});
    }
    g.entry_offset = 5000;
    for (std::uint8_t i = 0; i < 32; ++i) g.sha256[i] = static_cast<std::uint8_t>(i * 29 + 3);
    g.entry_bytes.assign(40, 0x5A);
    return g;
}

inline const render::Fonts& fonts() {
    static const render::Fonts loaded = render::load_fonts();
    return loaded;
}

// A canvas of the aspect at the long side, painted by paint_orbit on a plain
// background; `progress` collects the fractions.
struct OrbitRun {
    render::Canvas canvas;
    std::vector<float> progress;
};

inline OrbitRun paint_orbit_for(const analysis::Genome& genome, const Palette& palette, Aspect aspect, bool framed,
                                std::uint64_t long_side, bool cancel_before = false) {
    const CanvasSize size = canvas_size(aspect, long_side);
    OrbitRun run{render::Canvas(size.width, size.height, palette.background), {}};
    const std::atomic<bool> cancel{cancel_before};
    const ProgressCallback progress = [&run](float f) { run.progress.push_back(f); };
    const StyleContext ctx{genome,         palette, fonts(), cancel, progress, content_rect(run.canvas, framed),
                           seed_art_rng(1)};
    paint_orbit(run.canvas, ctx);
    return run;
}

}  // namespace quorbel::art::orbit::test
