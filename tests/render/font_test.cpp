/*
 * Pins the two embedded faces and the step that turns glyph outlines into edges. The tests that
 * look up characters pass the result of glyph_index on to the kerning, advance and outline
 * queries, so a wrong mapping shows up there too. The flattening test needs no face: it hands
 * hand-built segments and a point mapping to append_glyph_edges and inspects the edges that come
 * back. Sizes, metrics and the control points sought in '$' belong to the exact stored font data,
 * so replacing a face means updating them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/embedded_fonts.h"
#include "render/font.h"
#include "render/glyph_flatten.h"

namespace quorbel::render {
namespace {

TEST(FontFace, StoredFacesHaveTheirKnownSizesAndMetrics) {
    EXPECT_EQ(ubuntu_light_ttf().size(), 361676u);
    EXPECT_EQ(hack_regular_ttf().size(), 309408u);
    const Fonts fonts = load_fonts();
    struct Case {
        const FontFace* face;
        std::uint16_t units;
        std::int16_t ascender, descender;
    };
    for (const Case& c : {Case{&fonts.sans, 1000, 932, -189}, Case{&fonts.mono, 2048, 1901, -483}}) {
        EXPECT_EQ(c.face->units_per_em(), c.units);
        EXPECT_EQ(c.face->ascender(), c.ascender);
        EXPECT_EQ(c.face->descender(), c.descender);
    }
}

TEST(FontFace, MapsOnlyBasicPlaneCharactersAndNeverKerns) {
    const Fonts fonts = load_fonts();
    for (const FontFace* face : {&fonts.sans, &fonts.mono}) {
        const std::uint16_t a = face->glyph_index(U'A');
        const std::uint16_t v = face->glyph_index(U'V');
        // Index 0 is the missing glyph, so only a nonzero index shows that the character is
        // mapped.
        EXPECT_NE(a, 0);
        EXPECT_NE(v, 0);
        EXPECT_NE(face->glyph_index(U'é'), 0);
        EXPECT_EQ(face->glyph_index(U'\U0001F3A8'), 0);  // beyond U+FFFF
        EXPECT_EQ(face->glyph_index(U'\uE000'), 0);      // private use, mapped by neither
        // Neither face has a `kern` table; the sans face's positioning
        // table would kern A and V.
        EXPECT_EQ(face->kerning(a, v), 0);
        EXPECT_GT(face->advance_units(a), 0);
        // Glyph 0 stands in for unmapped characters and still takes up width.
        EXPECT_GT(face->advance_units(0), 0);
        EXPECT_EQ(face->advance_units(0xFFFF), 0);  // outside the face
    }
}

TEST(FontFace, OutlinesAreClosedContoursAndSpacesHaveNone) {
    const Fonts fonts = load_fonts();
    std::vector<GlyphSegment> outline;
    for (const FontFace* face : {&fonts.sans, &fonts.mono}) {
        face->outline(face->glyph_index(U'O'), outline);
        ASSERT_FALSE(outline.empty());
        // Segments chain end to start, and each contour returns to its
        // first point; 'O' has two contours.
        int contours = 0;
        GlyphPoint contour_start = outline[0].p[0];
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const GlyphSegment& s = outline[i];
            // A segment's end sits at index 1, 2 or 3 of p, depending on its kind; the slots
            // between it and p[0] are control points.
            const GlyphPoint end = s.p[s.kind == SegmentKind::Line ? 1 : s.kind == SegmentKind::Quadratic ? 2 : 3];
            // The last segment has no successor and so counts as a break, which gets the final
            // contour checked and counted as well.
            const bool next_chains = i + 1 < outline.size() && outline[i + 1].p[0] == end;
            if (!next_chains) {
                EXPECT_EQ(end, contour_start) << "contour " << contours << " left open";
                ++contours;
                if (i + 1 < outline.size()) contour_start = outline[i + 1].p[0];
            }
        }
        EXPECT_EQ(contours, 2);

        // The vector still holds the segments of 'O', so an empty result also shows that outline
        // replaces old contents instead of appending to them.
        face->outline(face->glyph_index(U' '), outline);
        EXPECT_TRUE(outline.empty());
        face->outline(0xFFFF, outline);
        EXPECT_TRUE(outline.empty());
    }
}

TEST(FontFace, InferredOnCurvePointsLieExactlyMidwayBetweenControls) {
    // Hack's '$' has the consecutive control points (540, 2) and (440, 17):
    // the curve between them passes through (490, 9.5), half a unit and all.
    const Fonts fonts = load_fonts();
    std::vector<GlyphSegment> outline;
    fonts.mono.outline(fonts.mono.glyph_index(U'$'), outline);
    // Without this flag the test would pass unnoticed if the pair of control points never turned
    // up.
    bool found = false;
    for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
        const GlyphSegment& a = outline[i];
        const GlyphSegment& b = outline[i + 1];
        if (a.kind != SegmentKind::Quadratic || b.kind != SegmentKind::Quadratic) continue;
        if (a.p[1] == GlyphPoint{540, 2} && b.p[1] == GlyphPoint{440, 17}) {
            EXPECT_EQ(a.p[2], (GlyphPoint{490, 9.5f}));
            EXPECT_EQ(b.p[0], (GlyphPoint{490, 9.5f}));
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

TEST(FontFace, BytesThatAreNotAFaceGiveTheParsersError) {
    const std::vector<std::uint8_t> junk(64, 0x5A);
    const auto face = FontFace::parse(junk);
    ASSERT_FALSE(face.has_value());
    EXPECT_FALSE(face.error().empty());
    // A stored face cut short does not parse either.
    const auto cut = FontFace::parse(hack_regular_ttf().first(1000));
    ASSERT_FALSE(cut.has_value());
    EXPECT_FALSE(cut.error().empty());
}

TEST(GlyphFlatten, CurvesGetFixedStepsEndingExactlyOnTheirEnds) {
    const GlyphSegment line{SegmentKind::Line, {{{0, 0}, {10, 4}, {}, {}}}};
    const GlyphSegment quad{SegmentKind::Quadratic, {{{0, 0}, {50, 100}, {100, 0.1f}, {}}}};
    // Ends such as 33.3 and 7.7 have no exact binary form, so a last step that is off by one
    // rounding fails the equality below.
    const GlyphSegment cubic{SegmentKind::Cubic, {{{0, 0}, {0, 70}, {30, 70}, {33.3f, 7.7f}}}};
    const auto identity = [](GlyphPoint p) { return Point{p.x, p.y}; };
    struct Case {
        GlyphSegment segment;
        std::size_t edges;
        GlyphPoint end;
    };
    for (const Case& c : {Case{line, 1, {10, 4}}, Case{quad, 8, {100, 0.1f}}, Case{cubic, 10, {33.3f, 7.7f}}}) {
        std::vector<Edge> edges;
        append_glyph_edges(std::span(&c.segment, 1), identity, edges);
        ASSERT_EQ(edges.size(), c.edges);
        EXPECT_EQ(edges.front().from, (Point{0, 0}));
        for (std::size_t i = 1; i < edges.size(); ++i) EXPECT_EQ(edges[i].from, edges[i - 1].to);
        EXPECT_EQ(edges.back().to, (Point{c.end.x, c.end.y}));
    }
    // The midpoint of the quadratic, in single precision: t = 0.5 is the 4th step.
    std::vector<Edge> edges;
    append_glyph_edges(std::span(&quad, 1), identity, edges);
    // With weights 0.25, 0.5 and 0.25, x is 0.5 * 50 + 0.25 * 100 = 50 and y is about 50.025. The
    // sum for y is done in float before it widens to double, so its rounding must match too.
    EXPECT_EQ(edges[3].to, (Point{50.0, 0.25f * 0.1f + (0.5f * 100.0f)}));
}

}  // namespace
}  // namespace quorbel::render
