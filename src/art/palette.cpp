// The six palette recipes, the automatic choice between them and the colour
// of a region. A palette's hue t comes from the identity seed and the
// variation, so an input keeps its colours across runs and its variations
// turn the hue; the chroma factor w makes inputs whose entropy varies more
// a little more saturated.
#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "art/palette.h"
#include "art/rng.h"
#include "common/hash.h"

namespace quorbel::art {

namespace {

// Keeps the top 53 bits, which a double holds exactly, and scales them by 2^-53. The result starts
// at 0 and stays below 1, so 360 x unit(z) stays below 360.
double unit(std::uint64_t z) { return static_cast<double>(z >> 11) * 0x1.0p-53; }

// How a recipe colour's hue follows the palette hue t.
enum class HueForm : std::uint8_t {
    Fixed,  // h
    FromT,  // t + h
    Swing,  // h + swing x (t - 180): a fixed hue that leans a little with t
};

// One Oklch triple of a recipe.
struct Tone {
    double L = 0;
    double C = 0;
    bool times_w = false;  // chroma C x w
    HueForm form = HueForm::Fixed;
    // Degrees: an absolute hue for Fixed and Swing, an offset added to t for FromT.
    double h = 0;
    // Degrees of lean per degree of t, read for Swing alone. Terra's 0.05 around hue 38 runs from
    // 29 at t = 0 to just under 47 as t nears 360.
    double swing = 0;
};

constexpr Tone fixed(double L, double C, double h) { return {L, C, false, HueForm::Fixed, h, 0}; }
constexpr Tone fixed_w(double L, double C, double h) { return {L, C, true, HueForm::Fixed, h, 0}; }
constexpr Tone from_t(double L, double C, double dh) { return {L, C, false, HueForm::FromT, dh, 0}; }
constexpr Tone from_t_w(double L, double C, double dh) { return {L, C, true, HueForm::FromT, dh, 0}; }
constexpr Tone swing_w(double L, double C, double h, double swing) { return {L, C, true, HueForm::Swing, h, swing}; }

// The table below fills this by position, so adding or moving a field means changing each entry
// with it.
struct Recipe {
    std::string_view name;
    Tone background;
    Tone background_end;
    Tone ink;
    Tone muted;
    // The order carries meaning: region_color picks accents by position, the first for code and
    // the fourth for resources, and the Strata disc takes the fourth as well.
    std::array<Tone, 6> accents;
    bool dark = false;
    // Sends the accents through lift_lightness in build_palette; background, ink and muted tones
    // skip it either way.
    bool lift_accents = false;
};

// Indexed by PaletteChoice - 1.
constexpr std::array<Recipe, 6> RECIPES = {{
    {"Paper",
     fixed(0.955, 0.014, 85),
     fixed(0.925, 0.02, 80),
     from_t(0.23, 0.025, 250),
     fixed(0.8, 0.02, 80),
     {from_t_w(0.5, 0.14, 0), from_t_w(0.7, 0.13, 32), from_t_w(0.6, 0.10, 170), from_t_w(0.78, 0.11, -40),
      from_t(0.4, 0.10, 200), from_t(0.84, 0.07, 90)},
     false,
     true},
    {"Nocturne",
     from_t(0.17, 0.03, 200),
     from_t(0.12, 0.025, 230),
     from_t(0.94, 0.02, 40),
     from_t(0.42, 0.04, 200),
     {from_t_w(0.8, 0.14, 0), from_t_w(0.86, 0.10, 40), from_t_w(0.7, 0.15, 160), from_t_w(0.74, 0.16, -50),
      from_t(0.9, 0.07, 95), from_t_w(0.64, 0.17, 205)},
     true,
     true},
    {"Terra",
     fixed(0.935, 0.022, 78),
     fixed(0.905, 0.03, 70),
     fixed(0.27, 0.035, 45),
     fixed(0.78, 0.03, 70),
     {swing_w(0.56, 0.13, 38, 0.05), fixed_w(0.74, 0.12, 78), fixed(0.52, 0.08, 125), from_t(0.42, 0.10, 0),
      fixed(0.66, 0.09, 55), fixed(0.35, 0.05, 40)},
     false,
     false},
    {"Graphite",
     from_t(0.965, 0.004, 0),
     from_t(0.94, 0.006, 0),
     from_t(0.2, 0.01, 0),
     from_t(0.82, 0.006, 0),
     {from_t(0.3, 0.012, 0), from_t_w(0.55, 0.19, 0), from_t(0.48, 0.01, 0), from_t(0.7, 0.12, 35),
      from_t(0.66, 0.008, 0), from_t(0.4, 0.08, 180)},
     false,
     true},
    {"Ember",
     fixed(0.15, 0.012, 45),
     fixed(0.11, 0.01, 30),
     fixed(0.93, 0.035, 85),
     fixed(0.38, 0.025, 50),
     {swing_w(0.8, 0.13, 75, 0.06), fixed(0.9, 0.07, 90), fixed_w(0.66, 0.16, 45), from_t_w(0.7, 0.15, 0),
      fixed(0.56, 0.15, 28), from_t(0.76, 0.10, 150)},
     true,
     false},
    {"Tide",
     from_t(0.965, 0.012, 180),
     from_t(0.935, 0.02, 200),
     from_t(0.26, 0.04, 220),
     from_t(0.84, 0.02, 190),
     {from_t_w(0.5, 0.11, 220), from_t(0.78, 0.09, 170), from_t_w(0.66, 0.12, 20), from_t_w(0.6, 0.10, 260),
      from_t(0.86, 0.06, 90), from_t(0.4, 0.08, 230)},
     false,
     true},
}};

struct ToneInputs {
    double t = 0;  // base hue, degrees
    double w = 0;  // chroma factor
};

// Resolves a recipe tone for one t and w. The chroma is scaled first because lift_lightness takes
// the final chroma and hue. The hue is not wrapped: with t = 10, Paper's offset of -40 passes on
// -30, and large offsets go beyond 360.
Rgb tone_colour(const Tone& tone, const ToneInputs& in, bool lift) {
    const double C = tone.times_w ? tone.C * in.w : tone.C;
    double h = tone.h;
    if (tone.form == HueForm::FromT) h = in.t + tone.h;
    if (tone.form == HueForm::Swing) h = tone.h + tone.swing * (in.t - 180.0);
    const double L = lift ? lift_lightness(tone.L, C, h) : tone.L;
    return oklch_to_rgb(L, C, h);
}

PaletteChoice automatic_choice(const analysis::Genome& g, double I) {
    const double score =
        1.3 * g.entropy + 0.5 * g.high_share - 0.7 * g.printable_share - 0.4 * g.zero_share + 0.5 * (I - 0.5);
    if (score > 0.72) {
        return I < 0.5 || g.printable_share > 0.32 ? PaletteChoice::Nocturne : PaletteChoice::Ember;
    }
    if (g.printable_share > 0.42) return I < 0.5 ? PaletteChoice::Graphite : PaletteChoice::Tide;
    // The split is uneven here: Terra takes the top 38 percent of I, Paper the rest.
    if (g.code_share > 0.35) return I >= 0.62 ? PaletteChoice::Terra : PaletteChoice::Paper;
    return I < 0.5 ? PaletteChoice::Tide : PaletteChoice::Paper;
}

}  // namespace

// Must stay the same expression as the hue in build_palette, with the variation as the first
// argument of mix_seed, or the two would report different hues for one artwork.
double palette_hue(std::uint64_t identity_seed, std::uint32_t variation) {
    return 360.0 * unit(mix_seed(variation, identity_seed));
}

Palette build_palette(const analysis::Genome& genome, PaletteChoice choice, std::uint32_t variation) {
    const std::uint64_t x = mix_seed(variation, genome.identity_seed);
    // w grows from 0.75 with the entropy spread and stops at 1.15, reached at a spread of 0.8. A
    // spread of 0.3 gives 0.9, which turns a chroma of 0.14 into 0.126.
    const ToneInputs in{360.0 * unit(x), std::min(1.15, 0.75 + 0.5 * genome.entropy_spread)};
    // x is altered and hashed again so that the term behind the choice is not simply the hue
    // fraction. Auto has to be replaced before the lookup: its value 0 would wrap around in index
    // - 1.
    if (choice == PaletteChoice::Auto) choice = automatic_choice(genome, unit(splitmix64(x ^ 0x9A11)));

    const auto index = static_cast<std::size_t>(choice);
    assert(index >= 1 && index <= RECIPES.size());
    const Recipe& recipe = RECIPES[index - 1];
    Palette palette;
    for (std::size_t k = 0; k < palette.accents.size(); ++k) {
        palette.accents[k] = tone_colour(recipe.accents[k], in, recipe.lift_accents);
    }
    // A view of a string literal in the constant table, so it stays valid for as long as any
    // palette does.
    palette.name = recipe.name;
    palette.background = tone_colour(recipe.background, in, false);
    palette.background_end = tone_colour(recipe.background_end, in, false);
    palette.ink = tone_colour(recipe.ink, in, false);
    palette.muted = tone_colour(recipe.muted, in, false);
    palette.dark = recipe.dark;
    return palette;
}

Rgb region_color(const Palette& palette, analysis::RegionKind kind, std::uint64_t index) {
    using analysis::RegionKind;
    // Covers a kind value outside the enumerators, which then shares the slot of Other.
    const Rgb* slot = &palette.accents[2];
    switch (kind) {
        case RegionKind::Header: slot = &palette.ink; break;
        case RegionKind::Code: slot = &palette.accents[0]; break;
        case RegionKind::ReadOnlyData: slot = &palette.accents[1]; break;
        case RegionKind::Data: slot = &palette.accents[2]; break;
        case RegionKind::Resources: slot = &palette.accents[3]; break;
        case RegionKind::Relocations: slot = &palette.accents[4]; break;
        case RegionKind::Debug: slot = &palette.muted; break;
        case RegionKind::Overlay: slot = &palette.accents[5]; break;
        case RegionKind::Signature: slot = &palette.accents[4]; break;
        case RegionKind::Compressed: slot = &palette.accents[3]; break;
        case RegionKind::Text: slot = &palette.accents[1]; break;
        case RegionKind::Padding: slot = &palette.muted; break;
        case RegionKind::Other: slot = &palette.accents[2]; break;
    }

    // Neighbouring regions of one kind step apart in lightness: darker on
    // light palettes, lighter on dark ones.
    constexpr std::array<double, 5> STEPS = {0.0, 0.06, -0.05, 0.11, -0.09};
    // The signs are written for dark palettes and flipped for light ones. Index 7 gives 7 % 5 = 2
    // and so -0.05, which turns into +0.05 on a light palette.
    double offset = STEPS[index % STEPS.size()];
    // Indices 0, 5, 10 and so on return the slot colour exactly, without a round trip through
    // Oklab.
    if (offset == 0.0) return *slot;
    if (!palette.dark) offset = -offset;

    const Oklab lab = rgb_to_oklab(*slot);
    // Keeps lightness in range: an ink near 0.94 with a step of 0.11 would reach 1.05 and is held
    // at 1.
    const double L2 = std::clamp(lab.L + offset, 0.0, 1.0);
    const double C = std::sqrt(lab.a * lab.a + lab.b * lab.b);
    // atan2 yields -180 to 180 degrees and copes with a pure grey, where a and b are both 0.
    const double h = std::atan2(lab.b, lab.a) * 180.0 / std::numbers::pi;
    return oklch_to_rgb(lift_lightness(L2, C, h), C, h);
}

}  // namespace quorbel::art
