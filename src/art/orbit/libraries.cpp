/*
 * Groups the imported libraries, picks and orders the groups that become planets, then places and
 * paints them. paint_orbit_libraries calls plan_planets, which gets its groups from planet_groups
 * and that in turn from group_libraries; the painter only draws the finished plan. Selection goes
 * by import count and placement by name, so the list is sorted twice. Labels are measured while
 * planning, with the same font, size and angle that the painter uses later.
 */
#include "art/orbit/libraries.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "art/orbit/bezier.h"
#include "art/orbit/marks.h"
#include "common/unicode.h"
#include "common/utf8.h"
#include "render/disc.h"
#include "render/fill.h"
#include "render/text.h"

namespace quorbel::art::orbit {

namespace {

// Planets with few imports keep a visible size.
std::uint32_t library_weight(const analysis::Library& library) { return std::max<std::uint32_t>(library.functions, 1); }

std::uint32_t add_saturating(std::uint32_t a, std::uint32_t b) {
    // Compares against the room left above a, because a + b itself could already have wrapped.
    return b > std::numeric_limits<std::uint32_t>::max() - a ? std::numeric_limits<std::uint32_t>::max() : a + b;
}

// Strips repeated suffixes too, so "a.dll.dll" becomes "a". The suffix must not be empty: every
// text ends with an empty one, and the loop would never finish.
std::string_view without_suffix(std::string_view text, std::string_view suffix) {
    while (text.ends_with(suffix)) text.remove_suffix(suffix.size());
    return text;
}

// Tests both ends of each edge. With no edges the answer is true, so a label without outlines
// keeps its outer radius.
bool inside(const std::vector<render::Edge>& edges, const ContentRect& rect) {
    const auto in = [&rect](render::Point p) {
        return p.x >= rect.x0 && p.x <= rect.x1 && p.y >= rect.y0 && p.y <= rect.y1;
    };
    return std::all_of(edges.begin(), edges.end(), [&](const render::Edge& e) { return in(e.from) && in(e.to); });
}

}  // namespace

// Only the prefix test ignores case. "API-MS-Win-Core-File-L1-1-0.dll" joins "api-ms-win-*", while
// "KERNEL32.dll" and "kernel32.dll" remain separate keys.
std::string library_key(std::string_view name) {
    const std::string lower = to_lower(name);
    if (lower.size() >= 11) {
        if (lower.starts_with("api-ms-win-")) return "api-ms-win-*";
        if (lower.starts_with("ext-ms-win-")) return "ext-ms-win-*";
    }
    return std::string(name);
}

// Keys differing only in case compare as equal, so a sort by this order must be stable to give a
// definite result.
bool compare_library_names(const LibraryGroup& a, const LibraryGroup& b) { return to_lower(a.key) < to_lower(b.key); }

std::vector<LibraryGroup> group_libraries(const std::vector<analysis::Library>& libraries) {
    std::vector<LibraryGroup> groups;
    // The import table is the input's: tens of thousands of distinct names
    // must not cost a search through every group each. An ordered map keeps
    // the lookup logarithmic whatever the names are (a hash could be steered
    // into collisions by crafted ones).
    std::map<std::string, std::size_t> index_of;
    for (const analysis::Library& library : libraries) {
        std::string key = library_key(library.name);
        // groups.size() is the index the new group is about to get, which holds only because the
        // push_back below follows before anything else is added. The map takes its own copy of the
        // key, so the key can still be moved into the group.
        const auto [at, fresh] = index_of.try_emplace(key, groups.size());
        // A hostile import table could make the sum wrap and shrink the
        // largest planet to nothing; it stops at the top instead.
        if (!fresh) {
            LibraryGroup& same = groups[at->second];
            same.count = add_saturating(same.count, library_weight(library));
        } else {
            groups.push_back({std::move(key), library_weight(library)});
        }
    }
    return groups;
}

std::vector<LibraryGroup> planet_groups(const std::vector<analysis::Library>& libraries) {
    std::vector<LibraryGroup> groups = group_libraries(libraries);
    // Keys are unique after grouping, so count and then key bytes leave no ties, and which groups
    // survive the cut does not depend on the import order.
    std::stable_sort(groups.begin(), groups.end(), [](const LibraryGroup& a, const LibraryGroup& b) {
        if (a.count != b.count) return a.count > b.count;
        return a.key < b.key;
    });
    if (groups.size() > MAX_PLANETS) groups.resize(MAX_PLANETS);
    // Sorting by name has to follow the cut, or the alphabet would decide who stays. Being stable,
    // it leaves "A.dll" and "a.dll" in their order by count.
    std::stable_sort(groups.begin(), groups.end(), compare_library_names);
    return groups;
}

std::string planet_label_text(std::string_view key) {
    // The suffix goes before the cut, so it uses up none of the 22 characters.
    return first_characters(to_lower(without_suffix(without_suffix(key, ".dll"), ".DLL")), 22);
}

PlanetSystem plan_planets(const analysis::Genome& genome, const Palette& palette, const OrbitLayout& layout,
                          const render::FontFace& mono, const ContentRect& rect) {
    const std::vector<LibraryGroup> groups = planet_groups(genome.libraries);
    const double R = layout.radius;
    PlanetSystem system;
    // Without an import table the fan is centred on the middle of the file.
    const std::uint64_t anchor = genome.import_table_offset.value_or(genome.length / 2);
    system.anchor_angle = offset_angle(genome, layout, anchor);
    system.anchor = polar(layout, 0.93 * R, system.anchor_angle);
    system.label_size = R / 0.4 * 0.0068;

    const double n = static_cast<double>(groups.size());
    std::uint32_t largest = 1;
    for (const LibraryGroup& g : groups) largest = std::max(largest, g.count);
    const double maxc = static_cast<double>(largest);
    // At most 48 groups arrive here, so 324 / n is at least 6.75 and the step is 5.2 degrees; the
    // quotient would take over only from 63 groups on, if MAX_PLANETS were raised.
    const double spacing = degrees(std::min(324.0 / n, 5.2));
    // With many planets only the large ones are named, or the names would
    // crowd each other out.
    const bool label_all = groups.size() < 29;
    for (std::uint64_t i = 0; i < groups.size(); ++i) {
        const LibraryGroup& group = groups[i];
        Planet planet;
        // Centres the fan on the anchor: three planets sit at -1, 0 and +1 steps, two at -0.5 and
        // +0.5.
        planet.angle = system.anchor_angle + (static_cast<double>(i) - (n - 1.0) / 2.0) * spacing;
        // Alternating orbits keep neighbours in the fan from sitting side by side.
        planet.orbit = (i % 2 == 0 ? 1.075 : 1.13) * R;
        planet.centre = polar(layout, planet.orbit, planet.angle);
        // The square root makes the area, not the radius, follow the count, apart from the fixed
        // minimum. A quarter of the largest count gives 0.00875 against 0.014 for the largest.
        planet.radius = std::sqrt(static_cast<double>(group.count) / maxc) * 0.0105 + 0.0035;
        // As 7 leaves 1 modulo 6, neighbours take successive accents: 2, 3, 4, 5, 0, 1 and round
        // again.
        planet.colour = palette.accents[(7 * i + 2) % 6];
        if (label_all || static_cast<double>(group.count) >= 0.25 * maxc) {
            PlanetLabel label{planet_label_text(group.key), planet.orbit + planet.radius + 0.012};
            const render::LineLayout line = render::layout_line(mono, label.text, 0.0);
            const auto edges = render::circle_edges(mono, line, layout.centre.x, layout.centre.y, label.radius,
                                                    planet.angle, system.label_size);
            // Outside the content rectangle a label would run off the canvas
            // or under the mat; inside its planet it stays readable.
            if (!inside(edges, rect)) label.radius = planet.orbit - planet.radius - 0.012;
            planet.label = std::move(label);
        }
        system.planets.push_back(std::move(planet));
    }
    return system;
}

void paint_orbit_libraries(render::Canvas& canvas, const StyleContext& ctx, const OrbitLayout& layout) {
    const PlanetSystem system = plan_planets(ctx.genome, ctx.palette, layout, ctx.fonts.mono, ctx.rect);
    const Palette& palette = ctx.palette;
    const double R = layout.radius;
    for (const Planet& planet : system.planets) {
        const double mid = (system.anchor_angle + planet.angle) / 2.0;
        const render::Point control = polar(layout, 1.02 * R, mid);
        // Both control points coincide, halfway in angle between planet and anchor, so the tether
        // bends around the circle. It is drawn before its own planet, whose halo then covers the
        // near end.
        stroke_units(canvas, bezier_points(planet.centre, control, control, system.anchor, 32), 0.00035,
                     plain_paint(palette.ink, 0.28f, layout.line_blend));
        const render::Point p = planet.centre;
        // A halo in the background colour cuts the tether and whatever else
        // lies under the planet.
        render::fill_disc(canvas, p.x, p.y, planet.radius + 0.0022,
                          plain_paint(palette.background, 1.0f, render::BlendMode::Normal));
        render::fill_disc(canvas, p.x, p.y, planet.radius,
                          plain_paint(planet.colour, 0.95f, render::BlendMode::Normal));
        render::fill_ring(canvas, p.x, p.y, planet.radius + 0.0012, planet.radius + 0.0019,
                          plain_paint(palette.ink, 0.35f, layout.line_blend));
        if (planet.label) {
            render::draw_text_on_circle(canvas, ctx.fonts.mono, planet.label->text, layout.centre.x, layout.centre.y,
                                        planet.label->radius, planet.angle, system.label_size, 0.0,
                                        plain_paint(palette.ink, 0.6f, render::BlendMode::Normal));
        }
    }
    // Drawn last, so the dot covers the point where all tethers meet.
    render::fill_disc(canvas, system.anchor.x, system.anchor.y, 0.0032,
                      plain_paint(palette.ink, 0.7f, render::BlendMode::Normal));
}

}  // namespace quorbel::art::orbit
