// The Mosaic style: the whole file as a tiling whose areas follow its bytes,
// each tile filled with its region's colour, given the texture of the kind
// of bytes it holds and outlined, then thin links between tiles that share a
// recurring sequence.
#include "art/mosaic/mosaic.h"

#include <algorithm>
#include <vector>

#include "art/color_shift.h"
#include "art/mosaic/layout.h"
#include "art/mosaic/links.h"
#include "art/mosaic/texture_choice.h"
#include "art/mosaic/textures.h"
#include "art/mosaic/tile_shapes.h"
#include "art/mosaic/tile_stats.h"

namespace quorbel::art::mosaic {

namespace {

using render::BlendMode;

constexpr std::uint64_t MOSAIC_SALT = 12378;
// The cancel flag is looked at, and progress reported, once per this many tiles.
constexpr std::uint64_t CHECKPOINT_TILES = 32;
// Space between neighbouring tiles: each is inset by this much on every side.
constexpr double TILE_INSET = 0.0021;
// The area's margin inside the content rectangle.
constexpr double AREA_INSET = 0.022;

// What depends only on whether the palette is dark.
struct Look {
    float fill_alpha;
    float outline_alpha;
    BlendMode texture_blend;
};

Look look_of(const Palette& palette) {
    if (palette.dark) return {0.16f, 0.30f, BlendMode::Screen};
    return {0.13f, 0.38f, BlendMode::Normal};
}

void paint_tile(render::Canvas& canvas, const StyleContext& ctx, const Look& look, const MosaicTile& tile,
                ArtRng& stream) {
    const TileRect inner{tile.x0 + TILE_INSET, tile.y0 + TILE_INSET, tile.x1 - TILE_INSET, tile.y1 - TILE_INSET};
    if (inner.x1 - inner.x0 <= 0.002 || inner.y1 - inner.y0 <= 0.002) return;

    const Palette& palette = ctx.palette;
    const TileStats s = tile_stats(ctx.genome, tile.start, tile.end);
    const analysis::RegionKind kind = ctx.genome.regions[tile.region].kind;
    const render::Rgb c = region_color(palette, kind, tile.region);
    const TexturePen pen{palette.dark ? c : shift_color(c, 1.08, -0.13), look.texture_blend};

    // Zero-filled stretches show only as a dotted outline of where they lie.
    if (s.zero_share > 0.8) {
        dotted_frame(canvas, inner, palette.muted);
        return;
    }

    fill_rect(canvas, inner, c, look.fill_alpha, look.texture_blend, 0.0f);
    switch (choose_texture(s, kind, stream)) {
        case Texture::TextLines: {
            const render::Rgb text =
                palette.dark ? shift_color(palette.accents[5], 1.0, 0.05) : shift_color(c, 1.1, -0.14);
            paint_text_lines(canvas, ctx.genome, tile, inner, text, stream);
            break;
        }
        case Texture::Speckles: paint_speckles(canvas, inner, s, pen, stream); break;
        case Texture::Hatching: paint_hatching(canvas, inner, s, pen); break;
        case Texture::CornerArcs: paint_corner_arcs(canvas, inner, s, pen); break;
        case Texture::SolidOverlay: fill_rect(canvas, inner, c, 0.92f, look.texture_blend, 0.1f); break;
        case Texture::DotGrid: paint_dot_grid(canvas, inner, s, pen); break;
    }
    outline_rect(canvas, inner, 0.00035, render::Paint{palette.ink, look.outline_alpha, 0.0f, BlendMode::Normal});
}

}  // namespace

void paint_mosaic(render::Canvas& canvas, const StyleContext& ctx) {
    const analysis::Genome& genome = ctx.genome;
    const TileRect area{ctx.rect.x0 + AREA_INSET, ctx.rect.y0 + AREA_INSET, ctx.rect.x1 - AREA_INSET,
                        ctx.rect.y1 - AREA_INSET};
    ArtRng stream = derive_stream(ctx.rng, MOSAIC_SALT);
    std::vector<MosaicTile> tiles;
    layout_tiles(genome, 0, genome.length, area, 0, tiles);
    ctx.progress(0.15f);

    const Look look = look_of(ctx.palette);
    const std::uint64_t n = tiles.size();
    for (std::uint64_t i = 0; i < n; ++i) {
        if (i % CHECKPOINT_TILES == 0) {
            if (ctx.cancelled()) return;
            ctx.progress(0.15f + 0.7f * static_cast<float>(i) / static_cast<float>(std::max<std::uint64_t>(n, 1)));
        }
        paint_tile(canvas, ctx, look, tiles[i], stream);
    }
    ctx.progress(0.85f);

    draw_links(canvas, tiles, find_links(tiles, genome.repeats), ctx.palette);
}

}  // namespace quorbel::art::mosaic
