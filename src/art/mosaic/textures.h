#pragma once
// The five drawn textures of a tile, each inside the tile's inset rectangle.
// Their random choices come from the style's stream, in the order drawn.
#include "analysis/genome.h"
#include "art/mosaic/layout.h"
#include "art/mosaic/tile_stats.h"
#include "art/rng.h"
#include "render/canvas.h"

namespace quorbel::art::mosaic {

// The colour and blend a texture draws with.
struct TexturePen {
    render::Rgb colour;
    render::BlendMode blend = render::BlendMode::Normal;
};

// Lines of short dashes like words, each line as long as its own bytes are
// printable; one stream value per word.
void paint_text_lines(render::Canvas& canvas, const analysis::Genome& genome, const MosaicTile& tile,
                      const TileRect& inner, render::Rgb text_colour, ArtRng& stream);

// Random dots, as many as the tile's area and entropy ask for (at most
// 60,000); three stream values per dot.
void paint_speckles(render::Canvas& canvas, const TileRect& inner, const TileStats& s, const TexturePen& pen,
                    ArtRng& stream);

// Parallel lines along the bytes' mean direction snapped to 15 degrees,
// closer together the more random the code.
void paint_hatching(render::Canvas& canvas, const TileRect& inner, const TileStats& s, const TexturePen& pen);

// Quarter circles around the corner the bytes' direction points to, and a
// small filled quarter disc on it.
void paint_corner_arcs(render::Canvas& canvas, const TileRect& inner, const TileStats& s, const TexturePen& pen);

// A centred grid of dots on a 0.0085-unit pitch, larger with more entropy.
void paint_dot_grid(render::Canvas& canvas, const TileRect& inner, const TileStats& s, const TexturePen& pen);

}  // namespace quorbel::art::mosaic
