#pragma once
// The gallery mat: its colour, and the four strips that frame the content
// rectangle once the style and the bloom are done.
#include "art/content_rect.h"
#include "art/palette.h"
#include "render/canvas.h"
#include "render/post.h"

namespace quorbel::art {

// Background of a framed canvas and colour of the mat strips.
inline const Rgb MAT_COLOR = oklch_to_rgb(0.958, 0.011, 85);

// The content's vertical gradient from the palette's background to its end,
// over the content rectangle only: on a framed canvas the mat stays.
void paint_content_gradient(render::Canvas& canvas, const ContentRect& rect, const Palette& palette);

// The top, bottom, left and right strips around `rect` in MAT_COLOR, each
// with exact area coverage, so that a pixel cut by the content's edge keeps
// its content in proportion.
void paint_mat_strips(render::Canvas& canvas, const ContentRect& rect);

// The pixels a bloom may take its light from. On a framed canvas the mat is
// still light while the bloom runs, so only the pixels wholly inside the
// content count, or every dark framed artwork would shine at its edges.
render::BloomSource mat_bloom_source(const render::Canvas& canvas, const ContentRect& rect, bool framed);

}  // namespace quorbel::art
