#pragma once
// A TrueType face parsed in place over bytes that outlive it, answering the
// few questions text setting asks: line metrics, the glyph of a character,
// kerning, advances and unhinted outlines, all in font units. The character
// maps and the kerning table are chosen once, when the face is parsed.
//
// A face keeps parser state of its own (the last loaded glyph), so it is used
// by one thread at a time; each render parses its own `Fonts`.
#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

// The parser's handle types, declared here so that its headers stay private.
struct FT_LibraryRec_;
struct FT_FaceRec_;
struct FT_CharMapRec_;

namespace quorbel::render {

// A point of a glyph outline in font units, y up.
struct GlyphPoint {
    float x = 0.0f;
    float y = 0.0f;

    friend bool operator==(const GlyphPoint&, const GlyphPoint&) = default;
};

enum class SegmentKind : std::uint8_t { Line, Quadratic, Cubic };

// One piece of a closed contour: the start, the control points, the end.
// A line uses p[0..1], a quadratic p[0..2], a cubic p[0..3].
struct GlyphSegment {
    SegmentKind kind = SegmentKind::Line;
    std::array<GlyphPoint, 4> p{};
};

class FontFace {
public:
    // Parses a face over `bytes`, which must stay alive and unchanged for the
    // face's lifetime. The error is the parser's description.
    static std::expected<FontFace, std::string> parse(std::span<const std::uint8_t> bytes);

    std::uint16_t units_per_em() const;
    // Line metrics: the horizontal header's, or the typographic ones when
    // the face asks for those.
    std::int16_t ascender() const { return ascender_; }
    std::int16_t descender() const { return descender_; }

    // The glyph of the first Unicode character map that maps `c`; 0, the
    // missing-glyph shape, when none does.
    std::uint16_t glyph_index(char32_t c) const;
    // The horizontal kerning of a pair from the face's `kern` table (never
    // from positioning tables); 0 without one.
    std::int16_t kerning(std::uint16_t left, std::uint16_t right) const;
    // The advance width; 0 for a glyph outside the face or one that does
    // not fit 16 bits.
    std::uint16_t advance_units(std::uint16_t glyph) const;
    // Replaces `out` with the glyph's outline, each contour closed; empty
    // for a glyph without one (a space, or an index outside the face).
    void outline(std::uint16_t glyph, std::vector<GlyphSegment>& out) const;

private:
    struct LibraryDone {
        void operator()(FT_LibraryRec_* library) const;
    };
    struct FaceDone {
        void operator()(FT_FaceRec_* face) const;
    };

    FontFace() = default;

    // The face is declared after its library so that it is released first.
    std::unique_ptr<FT_LibraryRec_, LibraryDone> library_;
    std::unique_ptr<FT_FaceRec_, FaceDone> face_;
    std::vector<FT_CharMapRec_*> unicode_maps_;  // in table order
    bool has_kern_table_ = false;
    std::int16_t ascender_ = 0;
    std::int16_t descender_ = 0;
};

struct Fonts {
    FontFace sans;  // "Ubuntu Light": caption title and product line
    FontFace mono;  // "Hack Regular": caption metadata, hash and style labels
};

// Parses the two stored faces. They always parse; if one does not, the
// program is broken and ends with "bundled font" and the parser's error.
Fonts load_fonts();

}  // namespace quorbel::render
