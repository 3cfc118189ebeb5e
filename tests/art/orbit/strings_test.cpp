#include <gtest/gtest.h>

#include <numbers>

#include "art/orbit/strings.h"
#include "orbit_fixture.h"
#include "render/text.h"

namespace quorbel::art::orbit {
namespace {

struct Fixture {
    analysis::Genome genome = test::genome_with_regions({100000});
    OrbitLayout layout;

    // The half angle a label covers.
    double half_angle(const std::string& text) const {
        const double size = layout.radius / 0.4 * 0.0062;
        return render::layout_line(test::fonts().mono, text, 0).width * size / (0.955 * layout.radius) / 2;
    }
    // The offset whose angle is a (one region over the whole file).
    std::uint64_t offset_at(double a) const {
        const Arc arc = layout.arcs[0];
        return static_cast<std::uint64_t>((a - arc.start) / (arc.end - arc.start) * 100000.0);
    }
    std::vector<bool> labelled() {
        layout = orbit_layout(genome, Palette{}, ContentRect{0, 0, 1, 1});
        return plan_string_labels(genome, layout, test::fonts().mono).labelled;
    }
};

TEST(OrbitStringLabels, TheEarlierOfTwoOverlappingLabelsWins) {
    Fixture f;
    f.layout = orbit_layout(f.genome, Palette{}, ContentRect{0, 0, 1, 1});
    const double h = f.half_angle("abcdefgh");
    const double hx = f.half_angle("x");
    const double a = 0.0;
    const double third = a + 2 * h + 0.0062;  // starts 0.0062 rad after the first ends
    f.genome.strings = {{"abcdefgh", f.offset_at(a)},
                        {"abcdefgh", f.offset_at(a + 2 * h)},  // starts where the first ends
                        {"abcdefgh", f.offset_at(third)},
                        {"x", f.offset_at(third + h + 0.003 + hx)}};  // starts 0.003 rad after the third
    EXPECT_EQ(f.labelled(), (std::vector<bool>{true, false, true, false}));
}

TEST(OrbitStringLabels, ALabelMustNotRunPastTheTopIntoTheFirst) {
    Fixture f;
    f.layout = orbit_layout(f.genome, Palette{}, ContentRect{0, 0, 1, 1});
    const Arc arc = f.layout.arcs[0];
    const double h = f.half_angle("abcdefgh");
    const double first_start = arc.start + 0.05 - h;
    // The last label ends 0.005 rad (too close) and then 0.007 rad (far
    // enough) before the first label's start, one turn later.
    f.genome.strings = {{"abcdefgh", f.offset_at(arc.start + 0.05)},
                        {"abcdefgh", f.offset_at(first_start + 2 * std::numbers::pi - 0.005 - h)}};
    EXPECT_EQ(f.labelled(), (std::vector<bool>{true, false}));
    f.genome.strings[1].offset = f.offset_at(first_start + 2 * std::numbers::pi - 0.0075 - h);
    EXPECT_EQ(f.labelled(), (std::vector<bool>{true, true}));
}

}  // namespace
}  // namespace quorbel::art::orbit
