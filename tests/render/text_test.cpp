/*
 * Checks text layout and drawing against values worked out by hand or through a second route.
 * Layout works in units of one line height, with the pen starting at 0. The edge builders then
 * scale by the text size and move the result to its place on the canvas, and the fill turns edges
 * into pixels. The drawing tests render the same text once through the one-call functions and once
 * step by step, then demand identical pixels. The font faces are loaded once and shared by every
 * test, which only read them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "render/canvas.h"
#include "render/fill.h"
#include "render/text.h"

namespace quorbel::render {
namespace {

// The fonts live from the suite's set-up to its tear-down, so sans() and mono() may be called only
// inside a test; before or after, they would dereference null.
class Text : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fonts_ = new Fonts(load_fonts()); }
    static void TearDownTestSuite() {
        delete fonts_;
        fonts_ = nullptr;
    }
    static const FontFace& sans() { return fonts_->sans; }
    static const FontFace& mono() { return fonts_->mono; }

    static Fonts* fonts_;
};
Fonts* Text::fonts_ = nullptr;

// Converts font units to line heights: for Hack's 2384-unit line, a 1233-unit advance becomes
// about 0.517. The subtraction is done in float before widening because the tests compare advances
// with EXPECT_EQ, where a difference in the last bit fails.
double line_height_scale(const FontFace& face) {
    return 1.0 / static_cast<double>(static_cast<float>(face.ascender()) - static_cast<float>(face.descender()));
}

// Starts inside out, so the first point sets all four sides. A box that met no points keeps x0
// above x1.
struct Box {
    double x0 = std::numeric_limits<double>::infinity();
    double y0 = std::numeric_limits<double>::infinity();
    double x1 = -std::numeric_limits<double>::infinity();
    double y1 = -std::numeric_limits<double>::infinity();
};

// Covers the half-open range [first, last), with last cut to the edge count, so the default takes
// everything from first onwards. Callers use this to measure one glyph out of a run.
Box box_of(const std::vector<Edge>& edges, std::size_t first = 0, std::size_t last = SIZE_MAX) {
    Box b;
    for (std::size_t i = first; i < std::min(last, edges.size()); ++i) {
        for (const Point& p : {edges[i].from, edges[i].to}) {
            b.x0 = std::min(b.x0, p.x);
            b.y0 = std::min(b.y0, p.y);
            b.x1 = std::max(b.x1, p.x);
            b.y1 = std::max(b.y1, p.y);
        }
    }
    return b;
}

// Full opacity, no grain and normal blending, so on a black canvas ink shows up as a red value
// above zero.
const Paint WHITE{Rgb{1.0f, 1.0f, 1.0f}, 1.0f, 0.0f, BlendMode::Normal};

TEST_F(Text, PenAdvancesByExactlyAdvancePlusSpacing) {
    for (const FontFace* face : {&sans(), &mono()}) {
        const double v = line_height_scale(*face);
        for (const double spacing : {0.0, 0.08}) {
            const std::string text = "Wave To";
            const LineLayout layout = layout_line(*face, text, spacing);
            ASSERT_EQ(layout.glyphs.size(), text.size());
            double pen = 0.0;
            for (std::size_t i = 0; i < text.size(); ++i) {
                const PlacedGlyph& g = layout.glyphs[i];
                EXPECT_EQ(g.glyph, face->glyph_index(static_cast<char32_t>(text[i])));
                EXPECT_EQ(g.advance, face->advance_units(g.glyph) * v);
                EXPECT_EQ(g.x, pen) << "no kerning between the stored faces' glyphs";
                // The grouping matters: floating-point addition is not associative, and the next
                // glyph's x is compared exactly with this sum.
                pen = pen + (g.advance + spacing);
            }
            EXPECT_EQ(layout.width, pen - spacing) << "no spacing after the last character";
        }
    }
    // Hack is monospaced: seven cells of 1233 units in a 2384-unit line.
    EXPECT_NEAR(layout_line(mono(), "Wave To", 0.0).width, 7 * 1233.0 / 2384.0, 1e-12);
    // Empty text needs its own check: taking one spacing off an unmoved pen would give -0.5, not
    // 0.
    EXPECT_EQ(layout_line(sans(), "", 0.5).width, 0.0);
    EXPECT_TRUE(layout_line(sans(), "", 0.5).glyphs.empty());
}

TEST_F(Text, UnmappedCharactersAreGlyphZeroWithItsAdvance) {
    // One character per code point: a private-use one, one beyond U+FFFF and
    // an invalid byte (read as U+FFFD, which neither face maps either).
    for (const FontFace* face : {&sans(), &mono()}) {
        const LineLayout layout = layout_line(*face, "a\uE000\U0001F3A8\xff", 0.0);
        ASSERT_EQ(layout.glyphs.size(), 4u);
        const double v = line_height_scale(*face);
        for (std::size_t i = 1; i < 4; ++i) {
            EXPECT_EQ(layout.glyphs[i].glyph, face->glyph_index(U'\uFFFD')) << i;
            if (face->glyph_index(U'\uFFFD') == 0) {
                EXPECT_EQ(layout.glyphs[i].advance, face->advance_units(0) * v);
            }
        }
        EXPECT_EQ(layout.glyphs[1].glyph, 0);
        EXPECT_EQ(layout.glyphs[2].glyph, 0);
    }
}

TEST_F(Text, SpaceMovesThePenWithoutEdges) {
    const LineLayout space = layout_line(sans(), " ", 0.0);
    ASSERT_EQ(space.glyphs.size(), 1u);
    EXPECT_GT(space.width, 0.0);
    EXPECT_TRUE(line_edges(sans(), space, 0.1, 0.5, 0.05).empty());

    // "I I" is two copies of "I", the second moved by I's and the space's advance.
    const std::vector<Edge> one = line_edges(sans(), layout_line(sans(), "I", 0.0), 0.1, 0.5, 0.05);
    const LineLayout three = layout_line(sans(), "I I", 0.0);
    const std::vector<Edge> two = line_edges(sans(), three, 0.1, 0.5, 0.05);
    // The space adds no edges, so the count is exactly doubled and the second I's edges begin at
    // index one.size().
    ASSERT_EQ(two.size(), 2 * one.size());
    const double shift = three.glyphs[2].x * 0.05;
    EXPECT_NEAR(box_of(two, one.size()).x0 - box_of(one).x0, shift, 1e-12);

    Canvas canvas(40, 40, Rgb{});
    const double w = draw_text(canvas, sans(), "   ", 0.2, 0.5, 0.1, 0.0, TextAlign::Left, WHITE);
    EXPECT_GT(w, 0.0);
    for (const Rgb& p : canvas.pixels) EXPECT_EQ(p, Rgb{});
}

TEST_F(Text, DrawnInkStaysInsideTheLineBox) {
    // size 0.1 units on a 200-pixel canvas: a 20-pixel line from descender
    // to ascender, baseline at y = 100, starting at x = 30.
    Canvas canvas(200, 200, Rgb{});
    const double size = 0.1;
    const double w = draw_text(canvas, sans(), "Hello, quorbel", 0.15, 0.5, size, 0.01, TextAlign::Left, WHITE);
    EXPECT_EQ(w, size * layout_line(sans(), "Hello, quorbel", 0.01).width);
    const double v = line_height_scale(sans());
    // With 932 + 189 = 1121 units to the 20-pixel line, the top is about 100 - 16.6 = 83.4 and the
    // bottom about 103.4.
    const double top = 100 - 932 * v * size * 200;
    const double bottom = 100 + 189 * v * size * 200;
    int inked = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (canvas.pixels[static_cast<std::size_t>(y * 200 + x)].r == 0.0f) continue;
            ++inked;
            // Pixel x covers x to x + 1, so its far side is held against the lower limit and its
            // near side against the upper one. Horizontally one more pixel of slack is given on
            // both sides.
            EXPECT_GE(x + 1.0, 30.0 - 1.0);
            EXPECT_LE(x, 30.0 + w * 200 + 1.0);
            EXPECT_GE(y + 1.0, top);
            EXPECT_LE(y, bottom);
        }
    }
    // A blank canvas would pass every bound above, so some ink is required.
    EXPECT_GT(inked, 100);
}

TEST_F(Text, AlignmentPutsTheMidpointOrTheRightEndAtX) {
    const LineLayout layout = layout_line(mono(), "align me", 0.05);
    const double size = 0.04;
    const double w = size * layout.width;
    // Despite its name, this is the centred run: it starts half a width left of 0.5. The
    // right-aligned run starts a whole width left.
    const std::vector<Edge> left = line_edges(mono(), layout, 0.5 - w * 0.5, 0.3, size);
    const std::vector<Edge> right = line_edges(mono(), layout, 0.5 - w, 0.3, size);

    // draw_text's result must be exactly the fill of those edges.
    const auto drawn = [&](TextAlign align) {
        Canvas canvas(120, 120, Rgb{});
        draw_text(canvas, mono(), "align me", 0.5, 0.3, size, 0.05, align, WHITE);
        return canvas.pixels;
    };
    const auto filled = [&](const std::vector<Edge>& edges) {
        Canvas canvas(120, 120, Rgb{});
        fill_edges(canvas, edges, BlendMode::Normal, solid_paint(WHITE.rgb, 1.0f), 0.0f);
        return canvas.pixels;
    };
    // Comparing inside EXPECT_TRUE keeps a failure from printing the pixel vectors.
    EXPECT_TRUE(drawn(TextAlign::Center) == filled(left));
    EXPECT_TRUE(drawn(TextAlign::Right) == filled(right));
    // A value outside the enumeration is drawn as right-aligned.
    EXPECT_TRUE(drawn(static_cast<TextAlign>(7)) == filled(right));
    EXPECT_TRUE(drawn(TextAlign::Left) == filled(line_edges(mono(), layout, 0.5, 0.3, size)));
}

TEST_F(Text, CircleTextAtAngleZeroReadsDownwardAtTheRightmostPoint) {
    const double cx = 0.5, cy = 0.5, radius = 0.3, size = 0.04;
    const FontFace& face = mono();
    const double v = line_height_scale(face);

    // One glyph: its baseline is tangent at (cx + radius, cy) and its top
    // points right, so its ink lies right of the circle's rightmost point.
    std::vector<GlyphSegment> outline;
    face.outline(face.glyph_index(U'H'), outline);
    float cap = 0.0f;
    // The cap height is the highest y among the outline points looked at, in font units; times v
    // and the size it becomes the ink's extent outward from the circle.
    for (const GlyphSegment& s : outline) cap = std::max({cap, s.p[0].y, s.p[1].y});
    const LineLayout h = layout_line(face, "H", 0.0);
    const Box one = box_of(circle_edges(face, h, cx, cy, radius, 0.0, size));
    EXPECT_NEAR(one.x0, cx + radius, 1e-12);  // H stands on its baseline
    EXPECT_NEAR(one.x1, cx + radius + cap * v * size, 1e-12);
    EXPECT_NEAR((one.y0 + one.y1) * 0.5, cy, 1e-12);  // Hack's H is centred in its cell

    // Two glyphs: the first sits above (before) the second.
    const std::vector<Edge> hh = circle_edges(face, layout_line(face, "HH", 0.0), cx, cy, radius, 0.0, size);
    // Both glyphs are the same H, so each owns half of the edges, in text order.
    const std::size_t n = hh.size() / 2;
    const Box first = box_of(hh, 0, n);
    const Box second = box_of(hh, n);
    EXPECT_LT(first.y1, cy + 1e-9);
    EXPECT_GT(second.y0, cy - 1e-9);
    // The pair as a whole is centred on the angle, so its outer ends lie equally far from cy.
    EXPECT_NEAR((first.y0 + second.y1) * 0.5, cy, 1e-12);

    // draw_text_on_circle fills exactly those edges.
    Canvas drawn(100, 100, Rgb{});
    draw_text_on_circle(drawn, face, "HH", cx, cy, radius, 0.0, size, 0.0, WHITE);
    Canvas filled(100, 100, Rgb{});
    fill_edges(filled, hh, BlendMode::Normal, solid_paint(WHITE.rgb, 1.0f), 0.0f);
    EXPECT_TRUE(drawn.pixels == filled.pixels);
    // Two blank canvases would also be equal, so ink must be present.
    EXPECT_TRUE(std::any_of(drawn.pixels.begin(), drawn.pixels.end(), [](const Rgb& p) { return p.r > 0; }));
}

TEST_F(Text, PaintColourOpacityBlendAndGrainReachTheFill) {
    const Paint paint{Rgb{0.9f, 0.2f, 0.4f}, 0.6f, 0.3f, BlendMode::Screen};
    // The background is not black because screening over black returns the source colour, just as
    // normal blending would. Over 0.1, a full-strength 0.2 screens to 1 - 0.9 * 0.8 = 0.28, so a
    // lost blend mode shows.
    Canvas drawn(80, 80, Rgb{0.1f, 0.1f, 0.1f});
    draw_text(drawn, sans(), "Qq", 0.1, 0.6, 0.3, 0.0, TextAlign::Left, paint);
    Canvas filled(80, 80, Rgb{0.1f, 0.1f, 0.1f});
    fill_edges(filled, line_edges(sans(), layout_line(sans(), "Qq", 0.0), 0.1, 0.6, 0.3), BlendMode::Screen,
               solid_paint(paint.rgb, 0.6f), 0.3f);
    EXPECT_TRUE(drawn.pixels == filled.pixels);
}

}  // namespace
}  // namespace quorbel::render
