/*
 * Checks how a genome becomes a palette, and the OKLCH colour arithmetic beneath it. Genomes made
 * by genome_with go through build_palette, with either an automatic or an explicit choice, and the
 * resulting colours are often read back through to_lch, because lightness, chroma and hue can be
 * compared with the rules where raw RGB values can't. The later tests call the colour conversion,
 * the lightness lift and region_color directly. Each test builds its own data, so they can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "art/palette.h"

namespace quorbel::art {
namespace {

using analysis::Genome;
using analysis::RegionKind;

// Identity seeds whose automatic-choice random term I (variation 0) falls
// where the rules branch: 0.7408 (>= 0.62), 0.5902 (0.5 .. 0.62), 0.0408 (< 0.5).
constexpr std::uint64_t I_HIGH = 0;
constexpr std::uint64_t I_MIDDLE = 3;
constexpr std::uint64_t I_LOW = 4;

// Sets just the identity and the three shares that steer the automatic choice; the other fields
// keep what Genome's own construction gives them.
Genome genome_with(std::uint64_t identity, double entropy, double printable, double code) {
    Genome g;
    g.identity_seed = identity;
    g.entropy = entropy;
    g.printable_share = printable;
    g.code_share = code;
    return g;
}

struct Lch {
    double L, C, h;
};

// atan2 yields -180 to 180 degrees, so a negative hue gains a full turn: -40 becomes 320. For a
// grey, a and b are almost zero and the hue is noise, so only L and C are worth comparing.
Lch to_lch(Rgb c) {
    const Oklab lab = rgb_to_oklab(c);
    double h = std::atan2(lab.b, lab.a) * 180.0 / std::numbers::pi;
    if (h < 0) h += 360.0;
    return {lab.L, std::hypot(lab.a, lab.b), h};
}

TEST(Palette, HueOfIdentityZeroVariationZero) {
    // The tolerance is half a unit in the fourth decimal, so every digit written here counts.
    EXPECT_NEAR(palette_hue(0, 0), 195.6297, 5e-5);
    EXPECT_NE(palette_hue(0, 0), palette_hue(0, 1));
}

TEST(Palette, DependsOnIdentityAndVariationOnly) {
    Genome a = genome_with(77, 0.5, 0.2, 0.4);
    // Entropy, printable share and code share stay equal in the copy, because they do influence
    // the automatic choice; only fields that must have no effect are changed.
    Genome b = a;
    b.digest_seed = 123;
    b.length = 99;
    b.repeat_share = 0.9;
    for (std::uint32_t v : {0u, 1u, 9u}) {
        const Palette pa = build_palette(a, PaletteChoice::Auto, v);
        const Palette pb = build_palette(b, PaletteChoice::Auto, v);
        EXPECT_EQ(pa.name, pb.name);
        EXPECT_EQ(pa.accents, pb.accents);
        EXPECT_EQ(pa.background, pb.background);
    }
    // With the choice fixed to Paper, a difference must come from the variation itself and not
    // from a switch to another recipe.
    EXPECT_NE(build_palette(a, PaletteChoice::Paper, 0).accents, build_palette(a, PaletteChoice::Paper, 1).accents);
}

TEST(Palette, AutomaticChoiceRules) {
    // 1.3 x entropy + 0.5 x (I - 0.5) is exactly 0.72 for this entropy and I_HIGH.
    const double at_threshold = 0x1.d8484e9fe065fp-2;
    struct Case {
        Genome genome;
        std::string_view name;
    };
    // The first two cases lie one representable double apart: at exactly 0.72 the palette stays
    // light, so the comparison has to be strict. Entropy 1.0 with I_LOW gives 1.3 - 0.23 = 1.07,
    // clearly dark. At entropy 0.2 even I_HIGH reaches only 0.26 + 0.12 = 0.38, so the printable
    // and code shares decide, together with I. The code shares 0.36 and 0.35 bracket the limit for
    // Terra.
    const Case cases[] = {
        {genome_with(I_HIGH, at_threshold, 0, 0), "Paper"},
        {genome_with(I_HIGH, std::nextafter(at_threshold, 1.0), 0, 0), "Ember"},
        {genome_with(I_LOW, 1.0, 0, 0), "Nocturne"},
        {genome_with(I_HIGH, 1.0, 0.33, 0), "Nocturne"},
        {genome_with(I_LOW, 0.2, 0.5, 0), "Graphite"},
        {genome_with(I_HIGH, 0.2, 0.5, 0), "Tide"},
        {genome_with(I_HIGH, 0.2, 0.42, 0), "Paper"},
        {genome_with(I_HIGH, 0.2, 0, 0.36), "Terra"},
        {genome_with(I_MIDDLE, 0.2, 0, 0.36), "Paper"},
        {genome_with(I_HIGH, 0.2, 0, 0.35), "Paper"},
        {genome_with(I_LOW, 0.2, 0, 0.35), "Tide"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.genome.entropy);
        const Palette p = build_palette(c.genome, PaletteChoice::Auto, 0);
        EXPECT_EQ(p.name, c.name) << "printable " << c.genome.printable_share << " code " << c.genome.code_share;
        // Repeats the automatic pick as an explicit one, since both ways must build the same
        // colours. An unlisted name would fall through to Tide, but the name check above has
        // reported it by then.
        const auto explicit_choice = p.name == "Paper"      ? PaletteChoice::Paper
                                     : p.name == "Nocturne" ? PaletteChoice::Nocturne
                                     : p.name == "Terra"    ? PaletteChoice::Terra
                                     : p.name == "Graphite" ? PaletteChoice::Graphite
                                     : p.name == "Ember"    ? PaletteChoice::Ember
                                                            : PaletteChoice::Tide;
        const Palette q = build_palette(c.genome, explicit_choice, 0);
        EXPECT_EQ(p.accents, q.accents);
        EXPECT_EQ(p.background_end, q.background_end);
        EXPECT_EQ(p.ink, q.ink);
    }
}

TEST(Palette, RecipesNamesDarknessAndHues) {
    const Genome g = genome_with(0, 0.5, 0.2, 0.2);  // t = 195.63, w = 0.75
    const double t = palette_hue(0, 0);
    struct Case {
        PaletteChoice choice;
        std::string_view name;
        bool dark;
    };
    // The first element spells out Case so that the list's type can be deduced; the others can
    // then be bare braces.
    for (const Case& c : {Case{PaletteChoice::Paper, "Paper", false},
                          {PaletteChoice::Nocturne, "Nocturne", true},
                          {PaletteChoice::Terra, "Terra", false},
                          {PaletteChoice::Graphite, "Graphite", false},
                          {PaletteChoice::Ember, "Ember", true},
                          {PaletteChoice::Tide, "Tide", false}}) {
        const Palette p = build_palette(g, c.choice, 0);
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.dark, c.dark);
        // The dark flag must agree with the actual background, as region_color uses it to decide
        // which way to step the lightness.
        EXPECT_EQ(to_lch(p.background).L < 0.5, c.dark) << c.name;
    }
    // Graphite's accent 1 is the palette hue itself, Terra's accent 0 leans
    // 0.05 of (t - 180) off 38 degrees.
    EXPECT_NEAR(to_lch(build_palette(g, PaletteChoice::Graphite, 0).accents[1]).h, t, 0.01);
    // For t = 195.63 this is 38 + 0.05 x 15.63 = 38.78 degrees.
    EXPECT_NEAR(to_lch(build_palette(g, PaletteChoice::Terra, 0).accents[0]).h, 38 + 0.05 * (t - 180), 0.01);
    // The chroma factor scales only the accents marked with it.
    Genome varied = g;
    // A larger spread raises the chroma factor above the 0.75 of g, while identity and hue stay
    // the same.
    varied.entropy_spread = 1.0;
    const Palette flat = build_palette(g, PaletteChoice::Paper, 0);
    const Palette rich = build_palette(varied, PaletteChoice::Paper, 0);
    EXPECT_EQ(flat.accents[4], rich.accents[4]);
    EXPECT_GT(to_lch(rich.accents[2]).C, to_lch(flat.accents[2]).C);
}

TEST(Oklch, InGamutColoursRoundTrip) {
    const Lch mat = to_lch(oklch_to_rgb(0.958, 0.011, 85));
    EXPECT_NEAR(mat.L, 0.958, 1e-5);
    EXPECT_NEAR(mat.C, 0.011, 1e-5);
    // Hue is loose because the chroma is tiny: an error of 1e-5 across a radius of 0.011 already
    // turns the hue by about 0.05 degrees.
    EXPECT_NEAR(mat.h, 85, 0.05);

    const Rgb grey = oklch_to_rgb(0.6, 0.0, 123.0);
    EXPECT_NEAR(grey.r, grey.g, 1e-6);
    EXPECT_NEAR(grey.g, grey.b, 1e-6);
    EXPECT_NEAR(to_lch(grey).L, 0.6, 1e-5);

    // Hues wrap by whole turns before use: -40 + 360 = 320 and 725 - 720 = 5. The results must be
    // identical, not merely close.
    EXPECT_EQ(oklch_to_rgb(0.7, 0.1, -40), oklch_to_rgb(0.7, 0.1, 320));
    EXPECT_EQ(oklch_to_rgb(0.7, 0.1, 725), oklch_to_rgb(0.7, 0.1, 5));
}

TEST(Oklch, OutOfGamutChromaIsBisectedKeepingLightnessAndHue) {
    const Rgb c = oklch_to_rgb(0.5, 0.4, 30);
    const Lch back = to_lch(c);
    EXPECT_NEAR(back.L, 0.5, 1e-3);
    EXPECT_NEAR(back.h, 30, 0.1);
    EXPECT_LT(back.C, 0.4);
    EXPECT_GT(back.C, 0.1);
    // The reduced colour sits on the gamut's surface: one channel at a bound.
    const float lowest = std::min({c.r, c.g, c.b});
    // Bisection stops near the surface rather than exactly on it, hence the margin of 0.01 at
    // either bound.
    const float highest = std::max({c.r, c.g, c.b});
    EXPECT_TRUE(lowest < 0.01f || highest > 0.99f);
    for (float v : {c.r, c.g, c.b}) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
}

TEST(Oklch, LiftRaisesOnlyChromaticYellows) {
    // The lift pulls lightness towards 0.87, fully at hue 98 and not at all 38 degrees to either
    // side. The sums wrap first: 458 becomes 98, 420 becomes 60 and 496 becomes 136. At 19 degrees
    // off, half of the missing 0.47 is added, giving 0.635. A lightness of 0.9 is not pulled down,
    // and a chroma of 0.05 is too weak to be lifted.
    EXPECT_DOUBLE_EQ(lift_lightness(0.4, 0.10, 258 + 200), 0.87);  // hue 98
    EXPECT_EQ(lift_lightness(0.4, 0.10, 220 + 200), 0.4);          // hue 60
    EXPECT_EQ(lift_lightness(0.4, 0.10, 296 + 200), 0.4);          // hue 136
    EXPECT_DOUBLE_EQ(lift_lightness(0.4, 0.10, 98 + 19), 0.4 + 0.5 * 0.47);
    EXPECT_EQ(lift_lightness(0.9, 0.07, 98), 0.9);
    EXPECT_EQ(lift_lightness(0.4, 0.05, 98), 0.4);
    EXPECT_DOUBLE_EQ(lift_lightness(0.4, 0.10, 98 - 360), 0.87);
}

TEST(RegionColor, SlotsAndLightnessSteps) {
    const Genome g = genome_with(0, 0.5, 0.2, 0.2);
    const Palette paper = build_palette(g, PaletteChoice::Paper, 0);
    const Palette nocturne = build_palette(g, PaletteChoice::Nocturne, 0);

    // Multiples of five carry no lightness step, so the slot's colour must come back bit for bit,
    // without a trip through OKLCH showing in it.
    for (std::uint64_t index : {0u, 5u, 10u}) {
        EXPECT_EQ(region_color(paper, RegionKind::Code, index), paper.accents[0]);
        EXPECT_EQ(region_color(paper, RegionKind::Header, index), paper.ink);
    }
    EXPECT_EQ(region_color(paper, RegionKind::Debug, 0), region_color(paper, RegionKind::Padding, 0));
    EXPECT_EQ(region_color(paper, RegionKind::Relocations, 3), region_color(paper, RegionKind::Signature, 3));
    EXPECT_EQ(region_color(paper, RegionKind::Compressed, 0), paper.accents[3]);
    EXPECT_EQ(region_color(paper, RegionKind::Overlay, 0), paper.accents[5]);

    // Index 1 is one step of 0.06, darker on a light palette and lighter on a dark one, so that it
    // moves away from the background; the hue must hold.
    const Lch paper_slot = to_lch(paper.accents[2]);
    const Lch paper_step = to_lch(region_color(paper, RegionKind::Data, 1));
    EXPECT_NEAR(paper_step.L, paper_slot.L - 0.06, 2e-3);
    EXPECT_NEAR(paper_step.h, paper_slot.h, 0.5);
    const Lch night_slot = to_lch(nocturne.accents[2]);
    const Lch night_step = to_lch(region_color(nocturne, RegionKind::Data, 1));
    EXPECT_NEAR(night_step.L, night_slot.L + 0.06, 2e-3);
    EXPECT_NEAR(night_step.h, night_slot.h, 0.5);

    // Steps stop at the bounds of lightness.
    Palette bounds = paper;
    // Black on a light palette and white on a dark one have no room left in the direction of the
    // step.
    bounds.ink = {0.0f, 0.0f, 0.0f};
    EXPECT_EQ(region_color(bounds, RegionKind::Header, 3), (Rgb{0.0f, 0.0f, 0.0f}));
    bounds.dark = true;
    bounds.ink = {1.0f, 1.0f, 1.0f};
    const Rgb white = region_color(bounds, RegionKind::Header, 3);
    EXPECT_NEAR(to_lch(white).L, 1.0, 1e-4);
}

}  // namespace
}  // namespace quorbel::art
