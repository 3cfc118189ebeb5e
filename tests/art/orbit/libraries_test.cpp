/*
 * Checks how imported libraries become planets: names reduce to keys, equal keys merge into
 * weighted groups, the largest groups are kept and sorted by name, and the plan gives them an
 * angle, orbit, size and label. Grouping is compared with a plain linear search written here. The
 * last tests run plan_planets on a finished layout and check the label threshold, the anchor and
 * that label outlines stay inside the content rectangle. The order of groups matters throughout,
 * because planets are matched to groups by index.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "art/orbit/libraries.h"
#include "orbit_fixture.h"
#include "render/text.h"

namespace quorbel::art::orbit {
namespace {

TEST(OrbitLibraries, KeysGroupApiSetsAndKeepCase) {
    EXPECT_EQ(library_key("API-MS-WIN-CORE-FILE-L1-1-0.DLL"), "api-ms-win-*");
    EXPECT_EQ(library_key("ext-ms-win-ntuser-l1.dll"), "ext-ms-win-*");
    // The prefix alone is enough to form the group; one character less, as in the next line,
    // leaves the name as it is.
    EXPECT_EQ(library_key("api-ms-win-"), "api-ms-win-*");
    EXPECT_EQ(library_key("api-ms-wi"), "api-ms-wi");
    EXPECT_EQ(library_key("KERNEL32.dll"), "KERNEL32.dll");

    const std::vector<analysis::Library> libraries = {{"KERNEL32.dll", 5},
                                                      {"kernel32.dll", 0},
                                                      {"API-MS-WIN-CORE-FILE-L1-1-0.DLL", 2},
                                                      {"api-ms-win-crt-heap-l1-1-0.dll", 3},
                                                      {"KERNEL32.dll", 4}};
    // KERNEL32.dll sums to 5 + 4 = 9 and the two API set names to 2 + 3 = 5. The spelling
    // kernel32.dll stays a group of its own, because keys keep their case.
    const std::vector<LibraryGroup> groups = planet_groups(libraries);
    // Alphabetical without regard to case; a function count of 0 counts 1.
    EXPECT_EQ(groups, (std::vector<LibraryGroup>{{"api-ms-win-*", 5}, {"KERNEL32.dll", 9}, {"kernel32.dll", 1}}));
    // Labels are lowercased, so two groups that differ in case can show the same text.
    EXPECT_EQ(planet_label_text("KERNEL32.dll"), "kernel32");
    EXPECT_EQ(planet_label_text("kernel32.dll"), "kernel32");
    EXPECT_EQ(planet_label_text("api-ms-win-*"), "api-ms-win-*");
    // ".dll" goes first, then ".DLL": what the second cut uncovers stays.
    EXPECT_EQ(planet_label_text("A.dll.dll.DLL.DLL"), "a.dll.dll");
    // Both trailing ".dll" go first, which uncovers ".DLL" for the second cut, and "A" is
    // lowercased last. In the line above no ".dll" is at the end when the first cut runs.
    EXPECT_EQ(planet_label_text("A.DLL.dll.dll"), "a");
    // Cut after 22 characters, with no mark to show it.
    EXPECT_EQ(planet_label_text("libverylongname-0123456789.so.6"), "libverylongname-012345");
}

// The grouping as a search through every group for each library: slow, but
// plainly right, so the indexed grouping must give exactly its groups.
std::vector<LibraryGroup> linear_groups(const std::vector<analysis::Library>& libraries) {
    std::vector<LibraryGroup> groups;
    for (const analysis::Library& library : libraries) {
        const std::string key = library_key(library.name);
        const std::uint32_t weight = std::max<std::uint32_t>(library.functions, 1);
        // Keys are compared exactly, case included; library_key has already folded the API set
        // names together.
        const auto same =
            std::find_if(groups.begin(), groups.end(), [&](const LibraryGroup& g) { return g.key == key; });
        if (same == groups.end()) {
            groups.push_back({key, weight});
        } else {
            // Checks the room left before adding, because an unsigned sum would wrap to a small
            // number. With a count of UINT32_MAX - 1 there is room for 1, so a weight of 5 sets
            // the count to UINT32_MAX.
            same->count = weight > UINT32_MAX - same->count ? UINT32_MAX : same->count + weight;
        }
    }
    return groups;
}

TEST(OrbitLibraries, GroupsInFirstSeenOrderAsALinearSearchFindsThem) {
    // Mixes names that differ only in case, API sets of both prefixes, non-ASCII bytes, zero
    // counts and a sum that overflows, with repeats set apart so that first-seen order shows.
    const std::vector<analysis::Library> libraries = {
        {"libc.so.6", 3},
        {"KERNEL32.dll", 5},
        {"api-ms-win-core-heap-l1-1-0.dll", 0},
        {"kernel32.dll", 2},
        {"libc.so.6", 0},
        {"EXT-MS-WIN-GDI-L1.DLL", 7},
        {"API-MS-WIN-CRT-MATH-L1-1-0.DLL", 4},
        {"", 1},
        {"api-ms-win-", 1},
        {"LIBC.so.6", 1},
        {"\xc3\x89T\xc3\x89.dll", 1},
        {"\xc3\xa9t\xc3\xa9.dll", 1},
        {"huge.dll", UINT32_MAX - 1},
        {"huge.dll", 5},
        {"", 0},
        {"ext-ms-win-rtcore-ntuser-window-ext-l1-1-0.dll", 2},
    };
    const std::vector<LibraryGroup> groups = group_libraries(libraries);
    EXPECT_EQ(groups, linear_groups(libraries));
    ASSERT_EQ(groups.size(), 10u);
    EXPECT_EQ(groups[0], (LibraryGroup{"libc.so.6", 4}));
    // The weights are 1 for the count of 0, then 4 and 1.
    EXPECT_EQ(groups[2], (LibraryGroup{"api-ms-win-*", 6}));
    EXPECT_EQ(groups[9], (LibraryGroup{"huge.dll", UINT32_MAX}));

    // Many distinct names with repeats spread through the list.
    std::vector<analysis::Library> many;
    for (std::uint32_t i = 0; i < 3000; ++i) {
        // 7919 shares no factor with 1000, so any 1000 steps in a row give each number once. A
        // number comes back at i + 1000 and i + 2000, once with ".SO" and twice with ".so", which
        // makes 2000 distinct keys.
        many.push_back({"lib" + std::to_string((i * 7919) % 1000) + (i % 3 == 0 ? ".SO" : ".so"), i % 5});
    }
    EXPECT_EQ(group_libraries(many), linear_groups(many));
    EXPECT_EQ(planet_groups(many).size(), MAX_PLANETS);
}

TEST(OrbitLibraries, CompareIsCaseInsensitiveWithPrefixesFirst) {
    EXPECT_TRUE(compare_library_names({"abc", 1}, {"ABCD", 1}));
    EXPECT_FALSE(compare_library_names({"ABCD", 1}, {"abc", 1}));
    // Names equal but for case must not count as less: sorting needs a strict order.
    EXPECT_FALSE(compare_library_names({"ABC", 1}, {"abc", 1}));
    EXPECT_TRUE(compare_library_names({"B", 1}, {"c", 1}));
}

TEST(OrbitLibraries, SixtyGroupsKeepTheFortyEightLargestInNameOrder) {
    std::vector<analysis::Library> libraries;
    for (std::uint32_t i = 0; i < 60; ++i) {
        // Counts 1..30, each twice, under keys that sort against their count.
        libraries.push_back({"lib" + std::to_string(100 + i), 30 - i / 2});
    }
    const std::vector<LibraryGroup> groups = planet_groups(libraries);
    // The cut falls between lib147 with 7 functions and lib148 with 6, so no tie decides which
    // groups stay.
    ASSERT_EQ(groups.size(), 48u);
    // The 12 smallest are lib148..lib159 (counts 6..1).
    EXPECT_EQ(groups.front().key, "lib100");
    EXPECT_EQ(groups.back().key, "lib147");
    EXPECT_TRUE(std::is_sorted(groups.begin(), groups.end(), compare_library_names));

    // With 29 groups or more only those reaching a quarter of the largest
    // count are named.
    analysis::Genome g = test::genome_with_regions({100000});
    g.libraries = libraries;
    const Palette palette = build_palette(g, PaletteChoice::Paper, 0);
    const OrbitLayout layout = orbit_layout(g, palette, ContentRect{0, 0, 1, 1});
    const PlanetSystem system = plan_planets(g, palette, layout, test::fonts().mono, ContentRect{0, 0, 1, 1});
    ASSERT_EQ(system.planets.size(), 48u);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        // A quarter of 30 is 7.5: lib145 with 8 functions is named, while lib146 and lib147 with 7
        // are not.
        EXPECT_EQ(system.planets[i].label.has_value(), groups[i].count >= 7.5) << groups[i].key;
    }
}

TEST(OrbitLibraries, OneGroupSitsAtTheAnchorOnTheInnerOrbit) {
    analysis::Genome g = test::genome_with_regions({1000, 3000});
    g.libraries = {{"libc.so.6", 0}};
    const Palette palette = build_palette(g, PaletteChoice::Paper, 0);
    const OrbitLayout layout = orbit_layout(g, palette, ContentRect{0, 0, 1, 1});
    const PlanetSystem middle = plan_planets(g, palette, layout, test::fonts().mono, ContentRect{0, 0, 1, 1});
    // With no import table offset the anchor is the middle of the file, byte 2000 of 4000, which
    // lies in the second region.
    EXPECT_DOUBLE_EQ(middle.anchor_angle, offset_angle(g, layout, 2000));
    ASSERT_EQ(middle.planets.size(), 1u);
    EXPECT_DOUBLE_EQ(middle.planets[0].angle, middle.anchor_angle);
    EXPECT_DOUBLE_EQ(middle.planets[0].orbit, 1.075 * layout.radius);
    // A count of 0 still gives a planet of full size for a lone group, 0.014 units.
    EXPECT_DOUBLE_EQ(middle.planets[0].radius, 0.0105 + 0.0035);
    EXPECT_EQ(middle.planets[0].colour, palette.accents[2]);
    // A known import table offset takes the place of the middle as the anchor.
    g.import_table_offset = 300;
    const PlanetSystem imports = plan_planets(g, palette, layout, test::fonts().mono, ContentRect{0, 0, 1, 1});
    EXPECT_DOUBLE_EQ(imports.anchor_angle, offset_angle(g, layout, 300));
}

// Labels that stay inside the content rectangle on the outer side of their
// planet keep that place; the others move inside it, and no label's ink
// leaves the rectangle, whatever the aspect or frame.
TEST(OrbitLibraries, EveryLabelStaysInsideTheContentRectangle) {
    analysis::Genome g = test::genome_with_regions({100000});
    // 28 groups are one short of the number at which small ones lose their labels, so each planet
    // here must have one.
    for (std::uint32_t i = 0; i < 28; ++i) g.libraries.push_back({"libWWWWWWWWWWWWWW" + std::to_string(i) + ".so", 5});
    const Palette palette = build_palette(g, PaletteChoice::Paper, 0);
    const render::FontFace& mono = test::fonts().mono;
    int moved = 0;
    for (const Aspect aspect : {Aspect::Square, Aspect::Portrait, Aspect::Landscape}) {
        for (const bool framed : {false, true}) {
            const CanvasSize size = canvas_size(aspect, 1500);
            const render::Canvas canvas(size.width, size.height, {});
            const ContentRect rect = content_rect(canvas, framed);
            // The layout doesn't depend on the anchor, so one per rectangle serves the whole sweep
            // below.
            const OrbitLayout layout = orbit_layout(g, palette, rect);
            // Every angle round the circle gets a fan of planets.
            for (std::uint64_t anchor = 0; anchor < 100000; anchor += 5000) {
                // Twenty anchors, about 18 degrees apart, carry the fan past the sides and corners
                // of the rectangle.
                g.import_table_offset = anchor;
                const PlanetSystem system = plan_planets(g, palette, layout, mono, rect);
                for (const Planet& planet : system.planets) {
                    ASSERT_TRUE(planet.label);
                    const double outer = planet.orbit + planet.radius + 0.012;
                    // Compared exactly: a label that kept its place has this very radius, and a
                    // different one has to be the mirrored place on the inner side.
                    if (planet.label->radius != outer) {
                        EXPECT_DOUBLE_EQ(planet.label->radius, planet.orbit - planet.radius - 0.012);
                        ++moved;
                    }
                    // Lays the label out again along its circle with the planned radius, angle and
                    // size, so the check is on the glyph outlines and not on an estimated box.
                    const auto edges =
                        render::circle_edges(mono, render::layout_line(mono, planet.label->text, 0), layout.centre.x,
                                             layout.centre.y, planet.label->radius, planet.angle, system.label_size);
                    for (const render::Edge& e : edges) {
                        for (const render::Point p : {e.from, e.to}) {
                            ASSERT_TRUE(p.x >= rect.x0 && p.x <= rect.x1 && p.y >= rect.y0 && p.y <= rect.y1)
                                << static_cast<int>(aspect) << framed << " " << planet.label->text;
                        }
                    }
                }
            }
        }
    }
    // Makes sure some labels did have to move; otherwise the inner placement would go untested.
    EXPECT_GT(moved, 0);
}

}  // namespace
}  // namespace quorbel::art::orbit
