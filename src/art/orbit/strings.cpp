/*
 * Plans which strings get a label, then draws a tick for every string and text for the chosen
 * ones. The plan is a single greedy pass that remembers where the last accepted label ended and
 * where the first began. Painting repeats the same angle, cut and size, because the gaps hold only
 * for text drawn as it was measured.
 */
#include "art/orbit/strings.h"

#include <limits>
#include <numbers>
#include <optional>

#include "art/orbit/marks.h"
#include "common/utf8.h"
#include "render/text.h"

namespace quorbel::art::orbit {

StringLabels plan_string_labels(const analysis::Genome& genome, const OrbitLayout& layout,
                                const render::FontFace& mono) {
    StringLabels plan;
    plan.size = layout.radius / 0.4 * 0.0062;
    plan.radius = 0.955 * layout.radius;
    plan.labelled.assign(genome.strings.size(), false);
    // The lowest double lets the first string pass the gap test.
    double prev_end = std::numeric_limits<double>::lowest();
    std::optional<double> first_start;
    for (std::uint64_t i = 0; i < genome.strings.size(); ++i) {
        const analysis::FoundString& found = genome.strings[i];
        const double a = offset_angle(genome, layout, found.offset);
        const std::string text = first_characters(found.text, STRING_LABEL_CHARACTERS);
        const double w = render::layout_line(mono, text, 0.0).width;
        // Width times size is the arc length, and dividing by the radius gives the angle. At R =
        // 0.4 a width of 20 covers 0.124 / 0.382, so h is about 0.162.
        const double h = w * plan.size / plan.radius / 2.0;  // half the angle the label covers
        const double start = a - h;
        const double end = a + h;
        // Comparing with the last accepted label alone suffices only while the strings come in
        // ascending offset order.
        if (start < prev_end + LABEL_GAP) continue;
        // A label must not run on past the top into the first one.
        if (first_start && end > *first_start + 2.0 * std::numbers::pi - LABEL_GAP) continue;
        plan.labelled[i] = true;
        // Only accepted labels move these marks, so a skipped string takes no room.
        if (!first_start) first_start = start;
        prev_end = end;
    }
    return plan;
}

void paint_orbit_strings(render::Canvas& canvas, const StyleContext& ctx, const OrbitLayout& layout) {
    const analysis::Genome& genome = ctx.genome;
    const StringLabels plan = plan_string_labels(genome, layout, ctx.fonts.mono);
    const double R = layout.radius;
    for (std::uint64_t i = 0; i < genome.strings.size(); ++i) {
        const analysis::FoundString& found = genome.strings[i];
        const double a = offset_angle(genome, layout, found.offset);
        stroke_ray(canvas, layout, a, 0.925 * R, 0.925 * R + 0.012 * R, 0.0004,
                   plain_paint(ctx.palette.ink, 0.4f, layout.line_blend));
        if (!plan.labelled[i]) continue;
        render::draw_text_on_circle(canvas, ctx.fonts.mono, first_characters(found.text, STRING_LABEL_CHARACTERS),
                                    layout.centre.x, layout.centre.y, plan.radius, a, plan.size, 0.0,
                                    plain_paint(ctx.palette.ink, 0.62f, render::BlendMode::Normal));
    }
}

}  // namespace quorbel::art::orbit
