#pragma once
// A PNG file as libpng's reader sees it, for tests that check what other
// programs will make of the files we write.
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "render/png.h"

namespace quorbel::test_support {

// What libpng's reader makes of a file.
struct Decoded {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bit_depth = 0;
    int color_type = 0;
    int interlace = -1;
    png_uint_32 res_x = 0;
    png_uint_32 res_y = 0;
    int res_unit = -1;
    std::vector<render::PngText> texts;
    std::vector<int> text_compression;
    std::vector<std::string> text_language;  // language tag, then translated keyword
    std::vector<std::uint8_t> pixels;
    std::vector<png_bytep> rows;
};

struct MemorySource {
    const std::vector<std::uint8_t>* file;
    std::size_t at;
};

inline void read_from_memory(png_structp png, png_bytep out, png_size_t n) {
    auto* src = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (src->file->size() - src->at < n) png_error(png, "read past the end");
    std::memcpy(out, src->file->data() + src->at, n);
    src->at += n;
}

// libpng reports errors by longjmp, so everything that outlives a jump lives
// in `out`, which is not touched by the jump itself.
inline bool decode(const std::vector<std::uint8_t>& file, Decoded& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    MemorySource src{&file, 0};
    png_set_read_fn(png, &src, read_from_memory);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_read_info(png, info);
    png_get_IHDR(png, info, &out.width, &out.height, &out.bit_depth, &out.color_type, &out.interlace, nullptr, nullptr);
    png_get_pHYs(png, info, &out.res_x, &out.res_y, &out.res_unit);
    png_textp text = nullptr;
    const int n = png_get_text(png, info, &text, nullptr);
    for (int i = 0; i < n; ++i) {
        out.texts.push_back({text[i].key, std::string(text[i].text, text[i].itxt_length)});
        out.text_compression.push_back(text[i].compression);
        out.text_language.push_back(std::string(text[i].lang) + "|" + text[i].lang_key);
    }
    const std::size_t row_bytes = png_get_rowbytes(png, info);
    out.pixels.assign(row_bytes * out.height, 0);
    for (png_uint_32 y = 0; y < out.height; ++y) out.rows.push_back(out.pixels.data() + y * row_bytes);
    png_read_image(png, out.rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace quorbel::test_support
