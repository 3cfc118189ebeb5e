/*
 * Renders small pictures of one generated text and checks the mat, the content gradient, bloom,
 * progress, cancellation and repeatability. The mat tests call the painting functions directly on
 * canvases of known size, where each edge can be worked out in pixels. The others go through
 * render(), which gives every run its own cancel flag and records each progress report. Most of
 * these compare whole pixel arrays between two renders, so no stored reference pictures are
 * needed.
 */
#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "art/artwork.h"
#include "art/auto_style.h"
#include "art/gradient_paint.h"
#include "art/mat.h"
#include "art/palette.h"
#include "render/fill.h"
#include "render/post.h"

namespace quorbel::art {
namespace {

using render::Canvas;
using render::Rgb;

// A small text file: the automatic style of text-like input is Strata.
const analysis::Genome& text_genome() {
    // Built on the first call and shared read-only by the tests after that, so the analysis runs
    // once.
    static const analysis::Genome genome = [] {
        std::string text;
        for (int i = 0; i < 400; ++i) {
            // 7919 has no factor in common with 1000, so the 400 line numbers all differ: 0, 919,
            // 838 and so on.
            text += "line " + std::to_string(i * 7919 % 1000) + ": the quick brown fox jumps over the lazy dog\n";
        }
        // A view into text without a copy, so text has to live until the analysis returns.
        const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        return *analysis::analyze_bytes("notes.txt", bytes, std::nullopt, [](float, std::string_view) {});
    }();
    return genome;
}

// The canvas is empty when the render was cancelled; the progress reports are kept either way.
struct Render {
    std::optional<Canvas> canvas;
    std::vector<float> progress;
};

// `cancel_at` sets the cancel flag once progress reaches it.
Render render(RenderSettings settings, std::uint64_t long_side = 160, float cancel_at = 2.0f) {
    // The default cancel_at of 2 lies above the final report of 1, so the flag stays clear. The
    // report is stored before the flag is set, which makes the one that triggers the cancellation
    // the first to reach cancel_at in the list.
    std::atomic<bool> cancel{false};
    Render out;
    const ProgressCallback progress = [&](float f) {
        out.progress.push_back(f);
        if (f >= cancel_at) cancel = true;
    };
    out.canvas = render_artwork(text_genome(), settings, long_side, cancel, progress);
    return out;
}

RenderSettings strata(PaletteChoice palette = PaletteChoice::Auto, bool frame = true) {
    return {0, palette, Style::Strata, Aspect::Portrait, frame};
}

TEST(ContentRect, FramedAndUnframed) {
    const Canvas portrait(1200, 1500, Rgb{});
    // Coordinates are in units of the shorter side: 1200 x 1500 pixels is 1 wide and 1.25 high.
    EXPECT_EQ(content_rect(portrait, false), (ContentRect{0, 0, 1, 1.25}));
    const ContentRect framed = content_rect(portrait, true);
    EXPECT_DOUBLE_EQ(framed.x0, 0.068);
    EXPECT_DOUBLE_EQ(framed.y0, 0.068);
    EXPECT_DOUBLE_EQ(framed.x1, 0.932);
    // The bottom margin is wider than the others: 1.25 - 0.155 = 1.095, against 0.068 on the other
    // sides.
    EXPECT_DOUBLE_EQ(framed.y1, 1.095);
    // 2048 / 1638 is slightly more than 1.25, so the rectangle has to follow the real pixel size
    // and not the nominal aspect.
    EXPECT_GT(content_rect(Canvas(1638, 2048, Rgb{}), true).y1, 1.095);
    const ContentRect wide = content_rect(Canvas(1500, 843, Rgb{}), true);
    // In landscape the height is the unit, so the width of 1500 / 843 enters x1 and the bottom
    // edge is 1 - 0.155.
    EXPECT_DOUBLE_EQ(wide.x1, 1500.0 / 843.0 - 0.068);
    EXPECT_DOUBLE_EQ(wide.y1, 0.845);
}

TEST(Mat, StripsCoverTheMatAndKeepTheContentInProportion) {
    Canvas canvas(100, 125, Rgb{});
    const ContentRect rect = content_rect(canvas, true);  // 6.8 px margins, bottom edge at 109.5
    paint_mat_strips(canvas, rect);
    const auto at = [&](std::uint64_t x, std::uint64_t y) { return canvas.pixels[y * 100 + x]; };
    EXPECT_EQ(at(2, 2), MAT_COLOR);
    EXPECT_EQ(at(50, 120), MAT_COLOR);
    EXPECT_EQ(at(97, 60), MAT_COLOR);
    EXPECT_EQ(at(50, 60), Rgb{});
    // The left edge at 6.8 cuts pixel 6, which spans 6 to 7. The content under it is black, so
    // only the mat's share of the colour remains.
    EXPECT_FLOAT_EQ(at(6, 60).r, 0.8f * MAT_COLOR.r);    // 0.8 of the pixel is mat
    EXPECT_FLOAT_EQ(at(50, 109).r, 0.5f * MAT_COLOR.r);  // bottom edge halves the pixel
}

TEST(Mat, ContentGradientHasTheBitsOfOneWholeFill) {
    // The gradient is filled band by band on the pool; every byte must equal
    // the one fill of the content's ring on a fresh canvas, the partly
    // covered pixels of a framed content's edges included, for every aspect,
    // framed and unframed, at long sides odd and even, down to a few pixels.
    Palette palette;
    palette.background = Rgb{0.91f, 0.35f, 0.12f};
    palette.background_end = Rgb{0.05f, 0.6f, 0.83f};
    for (const Aspect aspect : {Aspect::Square, Aspect::Portrait, Aspect::Landscape}) {
        for (const std::uint64_t long_side : {3u, 7u, 97u, 640u, 1501u}) {
            for (const bool framed : {true, false}) {
                const CanvasSize size = canvas_size(aspect, long_side);
                // The partly covered edge pixels blend with what is already there, so both
                // canvases need the same starting colour.
                const Rgb background = framed ? MAT_COLOR : palette.background;
                Canvas banded(size.width, size.height, background);
                const ContentRect rect = content_rect(banded, framed);
                paint_content_gradient(banded, rect, palette);

                Canvas whole(size.width, size.height, background);
                // The content's corners, in the same shorter-side units as the rectangle.
                const std::vector<std::vector<render::Point>> ring = {
                    {{rect.x0, rect.y0}, {rect.x1, rect.y0}, {rect.x1, rect.y1}, {rect.x0, rect.y1}}};
                render::fill_rings(
                    whole, ring, render::BlendMode::Normal,
                    gradient_paint(whole.scale, rect.y0, rect.y1, palette.background, palette.background_end), 0.0f);
                // Comparing memory is stricter than comparing floats, where 0 and -0 count as
                // equal. Stopping at the first mismatch reports the size that caused it.
                ASSERT_EQ(std::memcmp(banded.pixels.data(), whole.pixels.data(), whole.pixels.size() * sizeof(Rgb)), 0)
                    << size.width << "x" << size.height << (framed ? " framed" : " unframed");
            }
        }
    }
}

TEST(Mat, BloomTakesNoLightFromTheMat) {
    // A framed dark canvas whose content is uniform and below the threshold.
    analysis::Genome g;
    const Palette nocturne = build_palette(g, PaletteChoice::Nocturne, 0);
    Canvas canvas(120, 150, MAT_COLOR);
    const ContentRect rect = content_rect(canvas, true);
    Palette flat = nocturne;
    // Equal ends make the content uniform, so any change after bloom is light that came from
    // outside it.
    flat.background_end = flat.background;
    paint_content_gradient(canvas, rect, flat);
    const Canvas before = canvas;
    Canvas unmended = canvas;

    render::bloom(canvas, 0.012, 0.55f, 0.45f, mat_bloom_source(canvas, rect, true));
    // At 120 pixels per unit the content runs from 8.16 to 111.84 across and from 8.16 to 131.4
    // down. Columns 9 to 110 and rows 9 to 130 are the pixels it covers completely; those on the
    // edge hold some mat colour and are left out.
    for (std::uint64_t y = 9; y < 131; ++y) {
        for (std::uint64_t x = 9; x < 111; ++x) {
            const Rgb p = canvas.pixels[y * 120 + x];
            const Rgb q = before.pixels[y * 120 + x];
            ASSERT_NEAR(p.r, q.r, 1e-6f) << x << "," << y;
            ASSERT_NEAR(p.g, q.g, 1e-6f);
            ASSERT_NEAR(p.b, q.b, 1e-6f);
        }
    }
    // Without the source rectangle the mat lights the content's edge.
    render::bloom(unmended, 0.012, 0.55f, 0.45f);
    // The content pixel nearest the left mat gains more than 0.05 in red, which shows that the
    // check above would notice leaked light.
    EXPECT_GT(unmended.pixels[60 * 120 + 9].r, before.pixels[60 * 120 + 9].r + 0.05f);
    // Without a frame there is no mat to exclude, so the source has no right-hand limit.
    EXPECT_EQ(mat_bloom_source(canvas, rect, false).x1, UINT64_MAX);
}

TEST(RenderArtwork, ProgressEndsWithTheRendererOwnFractions) {
    const Render r = render(strata());
    ASSERT_TRUE(r.canvas);
    EXPECT_EQ(r.canvas->width, 128u);
    EXPECT_EQ(r.canvas->height, 160u);
    using render::detail::CanvasScratch;
    // The buffers used while painting have to be empty in the finished canvas, so that a caller
    // does not keep their memory.
    EXPECT_TRUE(CanvasScratch::coverage(*r.canvas).empty() && CanvasScratch::touched(*r.canvas).empty() &&
                CanvasScratch::accum(*r.canvas).empty());
    // Two reports belong to the renderer and at least one to the painter; this also keeps size() -
    // 2 from wrapping below.
    ASSERT_GE(r.progress.size(), 3u);
    EXPECT_EQ(r.progress[r.progress.size() - 2], 0.93f);
    EXPECT_EQ(r.progress.back(), 1.0f);
    // The painter's own reports stay under 0.93, the value that marks it as done.
    for (std::size_t i = 0; i + 2 < r.progress.size(); ++i) EXPECT_LT(r.progress[i], 0.93f);
}

TEST(RenderArtwork, CancellationBeforeAndAfterThePainter) {
    // The first report already reaches 0, so the flag is set while the painter is still at work,
    // and the run ends with no canvas and no later fractions.
    const Render during = render(strata(), 160, 0.0f);  // set at the painter's first report
    EXPECT_FALSE(during.canvas);
    ASSERT_FALSE(during.progress.empty());
    EXPECT_LT(during.progress.back(), 0.93f);

    const Render after = render(strata(), 160, 0.93f);  // set once the painter is done
    ASSERT_TRUE(after.canvas);
    EXPECT_EQ(after.progress.back(), 1.0f);
    // From 0.93 on the flag no longer has an effect: the picture is finished and equals an
    // uncancelled one, not a half-processed canvas.
    EXPECT_EQ(after.canvas->pixels, render(strata()).canvas->pixels);
}

TEST(RenderArtwork, AutoSettingsPaintWhatTheyResolveTo) {
    // The comparisons below rest on this: if the text resolved to another style, they would fail
    // for a reason unrelated to rendering.
    ASSERT_EQ(resolve_style(text_genome(), Style::Auto), Style::Strata);
    RenderSettings automatic = strata();
    automatic.style = Style::Auto;
    const Render a = render(automatic);
    ASSERT_TRUE(a.canvas);
    EXPECT_EQ(a.canvas->pixels, render(strata()).canvas->pixels);

    // The palette reports a name and not a choice, so the loop looks for the explicit choice that
    // builds a palette of the same name and renders only that one.
    const std::string_view name = build_palette(text_genome(), PaletteChoice::Auto, 0).name;
    const PaletteChoice choices[] = {PaletteChoice::Paper,    PaletteChoice::Nocturne, PaletteChoice::Terra,
                                     PaletteChoice::Graphite, PaletteChoice::Ember,    PaletteChoice::Tide};
    for (PaletteChoice c : choices) {
        if (build_palette(text_genome(), c, 0).name != name) continue;
        EXPECT_EQ(a.canvas->pixels, render(strata(c)).canvas->pixels) << name;
    }
}

TEST(RenderArtwork, SameBytesOnEveryRunAndWithOneThread) {
    // A dark framed and a light unframed picture: bloom, mat and caption,
    // and both grain strengths.
    for (const RenderSettings& s : {strata(PaletteChoice::Nocturne, true), strata(PaletteChoice::Paper, false)}) {
        const Render many = render(s, 300);
        ASSERT_TRUE(many.canvas);
        EXPECT_EQ(many.canvas->pixels, render(s, 300).canvas->pixels);
        // Limits TBB to one thread for as long as the object lives. It ends with the loop body, so
        // the next settings start on the full pool again.
        const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
        EXPECT_EQ(many.canvas->pixels, render(s, 300).canvas->pixels);
    }
}

TEST(RenderArtwork, VariationAndFrameChangeThePicture) {
    RenderSettings other = strata();
    other.variation = 1;
    EXPECT_NE(render(other).canvas->pixels, render(strata()).canvas->pixels);
    const Render unframed = render(strata(PaletteChoice::Paper, false));
    const Render framed = render(strata(PaletteChoice::Paper, true));
    // Only the framed canvas has the mat's colour (before grain) in its corner.
    EXPECT_NE(unframed.canvas->pixels[0], framed.canvas->pixels[0]);
    // The tolerance leaves room for the grain, which is added on top of the mat colour.
    EXPECT_NEAR(framed.canvas->pixels[0].r, MAT_COLOR.r, 0.06f);
}

}  // namespace
}  // namespace quorbel::art
