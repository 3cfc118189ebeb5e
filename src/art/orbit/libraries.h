#pragma once
// The imported libraries as planets: grouped by name (the Windows API-set
// libraries one planet per prefix), fanned out around the place of the
// import table on two orbits outside the circle, each tied to that place by
// a curved tether, sized by the functions imported from it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "art/orbit/layout.h"
#include "art/style_context.h"
#include "render/canvas.h"
#include "render/font.h"
#include "render/point.h"

namespace quorbel::art::orbit {

inline constexpr std::uint64_t MAX_PLANETS = 48;

struct LibraryGroup {
    std::string key;          // the name under which libraries are grouped
    std::uint32_t count = 0;  // sum of max(functions, 1) over its libraries

    friend bool operator==(const LibraryGroup&, const LibraryGroup&) = default;
};

// "api-ms-win-*" or "ext-ms-win-*" for the API-set libraries, otherwise the
// name exactly as stored (case kept).
std::string library_key(std::string_view name);

// Case-insensitive order of the keys (bytes of the lower-cased texts, a
// proper prefix first).
bool compare_library_names(const LibraryGroup& a, const LibraryGroup& b);

// One group per key, in the order the keys first appear; each library adds
// max(functions, 1) to its group's count (stopping at the top of u32).
std::vector<LibraryGroup> group_libraries(const std::vector<analysis::Library>& libraries);

// The groups that become planets, in drawing order: the 48 largest (ties by
// key bytes), alphabetically.
std::vector<LibraryGroup> planet_groups(const std::vector<analysis::Library>& libraries);

// The key without its trailing ".dll" or ".DLL", lower-cased, at most 22
// characters.
std::string planet_label_text(std::string_view key);

struct PlanetLabel {
    std::string text;
    double radius = 0;  // baseline radius around the picture's centre
};

struct Planet {
    double angle = 0;
    double orbit = 0;  // distance of its centre from the picture's centre
    render::Point centre;
    double radius = 0;
    render::Rgb colour;
    std::optional<PlanetLabel> label;
};

struct PlanetSystem {
    double anchor_angle = 0;
    render::Point anchor;   // where the tethers meet, on the circle
    double label_size = 0;  // line height of the labels, units
    std::vector<Planet> planets;
};

// Where every planet and label goes. A label that would leave the content
// rectangle on the outer side of its planet goes on the inner side.
PlanetSystem plan_planets(const analysis::Genome& genome, const Palette& palette, const OrbitLayout& layout,
                          const render::FontFace& mono, const ContentRect& rect);

void paint_orbit_libraries(render::Canvas& canvas, const StyleContext& ctx, const OrbitLayout& layout);

}  // namespace quorbel::art::orbit
