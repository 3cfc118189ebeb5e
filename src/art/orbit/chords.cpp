/*
 * Draws the genome's repeats as curves that join the angles of a sequence and its copy.
 * plan_chords settles each curve's angles, pull, weight and colour, and paint_chords turns the
 * plan into strokes that are recorded first and drawn together at the end. A cancel seen while
 * recording returns false before that draw.
 */
#include "art/orbit/chords.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "art/orbit/bezier.h"
#include "art/orbit/marks.h"

namespace quorbel::art::orbit {

namespace {

using std::numbers::pi;

// The shorter way round between two angles, in [0, pi].
double angular_distance(double a0, double a1) {
    double d = std::fmod(a1 - a0, 2.0 * pi);
    // fmod keeps the sign of its first operand: from 3 to -3 radians gives -6, then 0.283.
    if (d < 0.0) d += 2.0 * pi;
    if (d > pi) d = 2.0 * pi - d;
    return d;
}

}  // namespace

std::vector<std::optional<Chord>> plan_chords(const analysis::Genome& genome, const Palette& palette,
                                              const OrbitLayout& layout) {
    const std::uint64_t kept = std::min<std::uint64_t>(genome.repeats.size(), MAX_CHORDS);
    // Starting at 2 keeps the logarithm above zero, since it is divided by below.
    std::uint32_t longest = 2;
    for (std::uint64_t j = 0; j < kept; ++j) longest = std::max(longest, genome.repeats[j].length);
    const double log_longest = std::log(static_cast<double>(longest));
    std::vector<std::optional<Chord>> chords(kept);
    for (std::uint64_t j = 0; j < kept; ++j) {
        const analysis::RepeatRun& run = genome.repeats[j];
        const std::uint64_t half = run.length / 2;
        const double a0 = offset_angle(genome, layout, run.source + half);
        const double a1 = offset_angle(genome, layout, run.offset + half);
        const double d = angular_distance(a0, a1);
        // The slot stays empty, so indexes still match the genome's repeats.
        if (d < MIN_CHORD_ANGLE) continue;
        const std::uint64_t region = analysis::region_at(genome, run.source);
        // Ends a quarter turn apart get a pull of 0.54, opposite ends 0.90. A run of 16 bytes
        // against a longest of 256 weighs 0.5.
        chords[j] = Chord{a0, a1, d / pi * 0.72 + 0.18, std::log(static_cast<double>(run.length)) / log_longest,
                          region_color(palette, genome.regions[region].kind, region)};
    }
    return chords;
}

bool paint_chords(render::Canvas& canvas, const StyleContext& ctx, const OrbitLayout& layout, render::Replay replay) {
    const std::vector<std::optional<Chord>> chords = plan_chords(ctx.genome, ctx.palette, layout);
    const float strength = ctx.palette.dark ? 0.8f : 0.55f;
    const double r = 0.585 * layout.radius;
    const render::Point c = layout.centre;
    const auto toward_centre = [c](render::Point p, double keep) {
        return render::Point{c.x + (p.x - c.x) * keep, c.y + (p.y - c.y) * keep};
    };
    // Chords are many long thin strokes: they are recorded in drawing order,
    // looking at the cancel flag before every 64th run, and then painted
    // together.
    render::DrawList list(canvas, replay);
    const double scale = canvas.scale;
    // Walking backwards paints the first repeat last, on top of the others.
    for (std::uint64_t j = chords.size(); j-- > 0;) {
        if (j % 64 == 0 && ctx.cancelled()) return false;
        if (!chords[j]) continue;
        const Chord& chord = *chords[j];
        const render::Point p0 = polar(layout, r, chord.a0);
        const render::Point p3 = polar(layout, r, chord.a1);
        const double t = chord.t;
        // A weight of 0.5 gives a width of 0.0013 units, halved to 0.00065.
        list.stroke(bezier_points(p0, toward_centre(p0, 1.0 - chord.pull), toward_centre(p3, 1.0 - chord.pull), p3, 48),
                    (0.0024 * t * t + 0.0007) / 2.0 * scale,
                    plain_paint(chord.colour, static_cast<float>(t * 0.5 + 0.1) * strength, layout.line_blend));
    }
    list.draw();
    return true;
}

}  // namespace quorbel::art::orbit
