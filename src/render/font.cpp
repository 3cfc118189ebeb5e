#include "render/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include FT_ADVANCES_H

#include <algorithm>
#include <limits>

#include "common/fatal.h"
#include "render/embedded_fonts.h"

namespace quorbel::render {
namespace {

// Unscaled and unhinted: outlines, advances and kerning in font units, the
// shapes exactly as designed at every size.
constexpr FT_Int32 LOAD_FLAGS = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING;

// The parser's own message for an error code (its built-in strings are not
// compiled into the system library).
std::string error_text(FT_Error error) {
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) \
    case v:                  \
        return s;
#define FT_ERROR_START_LIST switch (error) {
#define FT_ERROR_END_LIST }
#include FT_ERRORS_H
    return "error " + std::to_string(error);
}

constexpr std::uint16_t USE_TYPO_METRICS = 1 << 7;  // OS/2 fsSelection bit

struct OutlineSink {
    std::vector<GlyphSegment>* out;
    GlyphPoint pen;
};

// The outline decomposer is asked for coordinates doubled, so that the
// on-curve points it infers halfway between two control points are exact in
// its integer arithmetic instead of rounded toward zero.
constexpr int OUTLINE_SHIFT = 1;

GlyphPoint to_point(const FT_Vector* v) {
    // Whole font units, doubled: halving is exact, far inside float's range.
    return {static_cast<float>(v->x) * 0.5f, static_cast<float>(v->y) * 0.5f};
}

int move_to(const FT_Vector* to, void* user) {
    static_cast<OutlineSink*>(user)->pen = to_point(to);
    return 0;
}

int line_to(const FT_Vector* to, void* user) {
    auto* sink = static_cast<OutlineSink*>(user);
    const GlyphPoint end = to_point(to);
    sink->out->push_back({SegmentKind::Line, {sink->pen, end, {}, {}}});
    sink->pen = end;
    return 0;
}

int conic_to(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* sink = static_cast<OutlineSink*>(user);
    const GlyphPoint end = to_point(to);
    sink->out->push_back({SegmentKind::Quadratic, {sink->pen, to_point(control), end, {}}});
    sink->pen = end;
    return 0;
}

int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* sink = static_cast<OutlineSink*>(user);
    const GlyphPoint end = to_point(to);
    sink->out->push_back({SegmentKind::Cubic, {sink->pen, to_point(c1), to_point(c2), end}});
    sink->pen = end;
    return 0;
}

}  // namespace

void FontFace::LibraryDone::operator()(FT_LibraryRec_* library) const { FT_Done_FreeType(library); }
void FontFace::FaceDone::operator()(FT_FaceRec_* face) const { FT_Done_Face(face); }

std::expected<FontFace, std::string> FontFace::parse(std::span<const std::uint8_t> bytes) {
    FontFace font;
    FT_Library library = nullptr;
    if (const FT_Error e = FT_Init_FreeType(&library)) return std::unexpected(error_text(e));
    font.library_.reset(library);

    // The parser reads the bytes where they lie; they are never copied.
    FT_Face face = nullptr;
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<FT_Long>::max())) {
        return std::unexpected(error_text(FT_Err_Invalid_Argument));
    }
    if (const FT_Error e = FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face)) {
        return std::unexpected(error_text(e));
    }
    font.face_.reset(face);
    if (!FT_IS_SFNT(face)) return std::unexpected(error_text(FT_Err_Unknown_File_Format));

    // Every Unicode map in table order; variation-sequence maps answer a
    // different question and cannot be selected.
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
        FT_CharMap map = face->charmaps[i];
        if (map->encoding == FT_ENCODING_UNICODE && FT_Get_CMap_Format(map) != 14) {
            font.unicode_maps_.push_back(map);
        }
    }
    if (font.unicode_maps_.size() == 1) FT_Set_Charmap(face, font.unicode_maps_.front());

    // Only a `kern` table counts: the parser's kerning call may draw on
    // positioning tables in some builds, so it is asked only when one exists.
    FT_ULong kern_length = 0;
    font.has_kern_table_ =
        FT_HAS_KERNING(face) && FT_Load_Sfnt_Table(face, TTAG_kern, 0, nullptr, &kern_length) == 0 && kern_length > 0;

    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->version != 0xFFFF && (os2->fsSelection & USE_TYPO_METRICS) != 0) {
        font.ascender_ = os2->sTypoAscender;
        font.descender_ = os2->sTypoDescender;
    } else if (hhea != nullptr) {
        font.ascender_ = hhea->Ascender;
        font.descender_ = hhea->Descender;
    } else {
        return std::unexpected(error_text(FT_Err_Horiz_Header_Missing));
    }
    // Text scales by 1 / (ascender - descender): a face without height
    // cannot set a line.
    if (font.ascender_ <= font.descender_) return std::unexpected(error_text(FT_Err_Invalid_Table));
    return font;
}

std::uint16_t FontFace::units_per_em() const { return face_->units_per_EM; }

std::uint16_t FontFace::glyph_index(char32_t c) const {
    FT_Face face = face_.get();
    for (FT_CharMap map : unicode_maps_) {
        if (unicode_maps_.size() > 1) FT_Set_Charmap(face, map);
        const FT_UInt glyph = FT_Get_Char_Index(face, c);
        // TrueType glyph indices are 16-bit; anything else is no mapping.
        if (glyph != 0 && glyph <= 0xFFFF) return static_cast<std::uint16_t>(glyph);
    }
    return 0;
}

std::int16_t FontFace::kerning(std::uint16_t left, std::uint16_t right) const {
    if (!has_kern_table_) return 0;
    FT_Vector delta{};
    if (FT_Get_Kerning(face_.get(), left, right, FT_KERNING_UNSCALED, &delta) != 0) return 0;
    return static_cast<std::int16_t>(std::clamp<FT_Pos>(delta.x, INT16_MIN, INT16_MAX));
}

std::uint16_t FontFace::advance_units(std::uint16_t glyph) const {
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face_.get(), glyph, LOAD_FLAGS, &advance) != 0) return 0;
    if (advance < 0 || advance > 0xFFFF) return 0;
    return static_cast<std::uint16_t>(advance);
}

void FontFace::outline(std::uint16_t glyph, std::vector<GlyphSegment>& out) const {
    out.clear();
    FT_Face face = face_.get();
    if (FT_Load_Glyph(face, glyph, LOAD_FLAGS) != 0) return;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_contours <= 0) {
        return;
    }
    FT_Outline_Funcs funcs{};
    funcs.move_to = move_to;
    funcs.line_to = line_to;
    funcs.conic_to = conic_to;
    funcs.cubic_to = cubic_to;
    funcs.shift = OUTLINE_SHIFT;
    OutlineSink sink{&out, {}};
    // The parser closes every contour with a final line back to its start.
    if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink) != 0) out.clear();
}

Fonts load_fonts() {
    auto sans = FontFace::parse(ubuntu_light_ttf());
    if (!sans) fatal("bundled font: " + sans.error());
    auto mono = FontFace::parse(hack_regular_ttf());
    if (!mono) fatal("bundled font: " + mono.error());
    return Fonts{std::move(*sans), std::move(*mono)};
}

}  // namespace quorbel::render
