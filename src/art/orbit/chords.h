#pragma once
// The recurring sequences as chords: each joins the middle of a sequence's
// earlier copy to the middle of its recurrence, dipping deeper toward the
// centre the farther apart the two lie, thicker and stronger the longer the
// sequence.
#include <cstdint>
#include <optional>
#include <vector>

#include "art/orbit/layout.h"
#include "art/style_context.h"
#include "render/canvas.h"
#include "render/draw_list.h"

namespace quorbel::art::orbit {

// The longest sequences first; more would only veil the picture.
inline constexpr std::uint64_t MAX_CHORDS = 1400;
// Ends closer than this on the circle make no visible curve.
inline constexpr double MIN_CHORD_ANGLE = 0.012;

struct Chord {
    double a0 = 0;    // angle of the earlier copy's middle
    double a1 = 0;    // angle of the recurrence's middle
    double pull = 0;  // how far the control points lie toward the centre
    double t = 0;     // length on a log scale, in (0, 1]
    render::Rgb colour;
};

// One entry per kept run, in list order; nothing where a run is skipped.
std::vector<std::optional<Chord>> plan_chords(const analysis::Genome& genome, const Palette& palette,
                                              const OrbitLayout& layout);

// Draws the planned chords shortest first, so the longest lie on top,
// painted as `replay` says. Returns false when it stopped because the job
// was cancelled.
bool paint_chords(render::Canvas& canvas, const StyleContext& ctx, const OrbitLayout& layout, render::Replay replay);

}  // namespace quorbel::art::orbit
