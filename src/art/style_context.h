#pragma once
// What a style painter receives besides the canvas. The painter may rely on
// a canvas covered by the background and the content gradient, its seed set
// to the genome's digest seed and an unused master stream; it reports
// fractions below 0.93 and returns early once it sees `cancel` set. The
// master stream is read only: a painter that needs random numbers takes its
// own sub-stream with derive_stream.
#include <atomic>
#include <functional>

#include "analysis/genome.h"
#include "art/content_rect.h"
#include "art/palette.h"
#include "art/rng.h"
#include "render/font.h"

namespace quorbel::art {

using ProgressCallback = std::function<void(float)>;

struct StyleContext {
    const analysis::Genome& genome;
    const Palette& palette;
    const render::Fonts& fonts;
    const std::atomic<bool>& cancel;
    const ProgressCallback& progress;
    ContentRect rect;
    ArtRng rng;

    bool cancelled() const { return cancel.load(std::memory_order_relaxed); }
};

}  // namespace quorbel::art
