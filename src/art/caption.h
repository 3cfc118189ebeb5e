#pragma once
// The gallery caption in the mat's bottom band of a framed artwork: the
// title with a line of file facts beneath it on the left, the product and
// style line with the abbreviated SHA-256 beneath it on the right.
#include <array>
#include <string>
#include <string_view>

#include "analysis/genome.h"
#include "art/content_rect.h"
#include "art/palette.h"
#include "art/settings.h"
#include "render/canvas.h"
#include "render/font.h"
#include "render/text.h"

namespace quorbel::art {

// The caption colour on every palette: the mat under it is always MAT_COLOR.
inline const Rgb CAPTION_INK = oklch_to_rgb(0.24, 0.015, 60);

// One line of the caption, as draw_text takes it (units).
struct CaptionRun {
    std::string text;
    const render::FontFace* face = nullptr;
    double x = 0;
    double y = 0;  // baseline
    double size = 0;
    double spacing = 0;
    render::TextAlign align = render::TextAlign::Left;
    float opacity = 1.0f;
};

// Title, file facts, product line and hash, in drawing order.
using Caption = std::array<CaptionRun, 4>;

// `style` is the resolved style; `rect` the framed content rectangle.
Caption layout_caption(const analysis::Genome& genome, const RenderSettings& settings, Style style,
                       const Palette& palette, const ContentRect& rect, const render::Fonts& fonts);

void draw_caption(render::Canvas& canvas, const Caption& caption);

// A title of 45 or more characters as its first 43 and "…".
std::string cut_title(std::string_view title);

}  // namespace quorbel::art
