/*
 * Checks how a style is picked for a genome: a concrete setting comes back unchanged, while Auto
 * goes by one score per style. Scores and the pick among them are also tested apart, so a failure
 * shows which half changed.
 */
#include <gtest/gtest.h>

#include "art/auto_style.h"

namespace quorbel::art {
namespace {

TEST(ResolveStyle, ConcreteStylesPassThrough) {
    analysis::Genome g;
    g.entropy = 1.0;
    g.code_share = 1.0;
    for (Style s : {Style::Flux, Style::Orbit, Style::Strata, Style::Mosaic}) EXPECT_EQ(resolve_style(g, s), s);
}

TEST(ResolveStyle, FeaturesFavourTheirStyles) {
    struct Case {
        double analysis::Genome::*a;
        double analysis::Genome::*b;
        Style style;
    };
    const Case cases[] = {
        {&analysis::Genome::entropy, &analysis::Genome::code_share, Style::Flux},
        {&analysis::Genome::repeat_share, &analysis::Genome::import_richness, Style::Orbit},
        {&analysis::Genome::printable_share, &analysis::Genome::string_density, Style::Strata},
        {&analysis::Genome::region_richness, &analysis::Genome::entropy_spread, Style::Mosaic},
    };
    for (const Case& c : cases) {
        for (std::uint64_t id : {0u, 1u, 2u, 3u}) {
            analysis::Genome g;  // every other feature 0: far below its mean
            g.identity_seed = id;
            g.*c.a = 1.0;
            g.*c.b = 1.0;
            EXPECT_EQ(resolve_style(g, Style::Auto), c.style);
            analysis::Genome other = g;  // only the identity seeds the jitter
            other.digest_seed = 999;
            other.length = 12345;
            EXPECT_EQ(resolve_style(other, Style::Auto), c.style);
        }
    }
}

TEST(ResolveStyle, FeatureTermsAreCappedAtTwoAndAHalf) {
    analysis::Genome g;
    g.entropy = 1.0;
    const double at_one = style_scores(g)[0];
    g.entropy = 0.9;
    EXPECT_EQ(style_scores(g)[0], at_one);
    // 0.83 lies just under the point where the term reaches its cap, so the score falls short by
    // less than a millionth.
    g.entropy = 0.83;
    EXPECT_LT(style_scores(g)[0], at_one);
    EXPECT_GT(style_scores(g)[0], at_one - 1e-6);
    // The cap holds on the low side too: the term goes from 2.5 to -2.5, a drop of 5. The jitter
    // cancels out because g keeps its identity seed.
    g.entropy = -5.0;
    EXPECT_DOUBLE_EQ(style_scores(g)[0], at_one - 5.0);
}

TEST(ResolveStyle, TiesGoToTheEarlierStyle) {
    EXPECT_EQ(best_style({1, 1, 1, 1}), Style::Flux);
    EXPECT_EQ(best_style({0, 1, 1, 1}), Style::Orbit);
    EXPECT_EQ(best_style({0, 0, 1, 1}), Style::Strata);
    EXPECT_EQ(best_style({0, 0, 0, 1}), Style::Mosaic);
    // With every score negative, a search that started from a best of 0 would find nothing; the
    // largest, -0.5, first stands at index 2.
    EXPECT_EQ(best_style({-1, -1, -0.5, -0.5}), Style::Strata);
}

}  // namespace
}  // namespace quorbel::art
