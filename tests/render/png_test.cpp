/*
 * Checks encode_png from two sides: a decoder must give back the input pixels, settings and texts,
 * and the file's chunks must match bytes built by hand from the PNG layout. test_image supplies
 * repeatable pixels, chunks_of takes a finished file apart, and small helpers assemble the
 * expected chunk contents. The remaining tests cover refused input, with its exact messages, and
 * output that must not depend on the number of threads. No state is shared between tests.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <tbb/global_control.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/hash.h"
#include "render/png.h"
#include "support/png_decode.h"

namespace quorbel::render {
namespace {

using test_support::decode;
using test_support::Decoded;
using ByteVec = std::vector<std::uint8_t>;

// One chunk without its length and CRC, which chunks_of has already checked. The data may be
// empty, as in IEND.
struct Chunk {
    std::string type;
    ByteVec data;
};

// Splits a file into its chunks, checking the signature, every length and
// every CRC on the way.
std::vector<Chunk> chunks_of(const ByteVec& file) {
    static const ByteVec signature = {137, 80, 78, 71, 13, 10, 26, 10};
    std::vector<Chunk> out;
    EXPECT_GE(file.size(), 8u);
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), file.begin()));
    // PNG integers are big-endian: 0, 0, 46, 35 reads as 46 * 256 + 35 = 11811. Widening each byte
    // first keeps a top byte of 128 or more from being shifted into the sign bit of an int.
    const auto be32 = [&](std::size_t at) {
        return std::uint32_t{file[at]} << 24 | std::uint32_t{file[at + 1]} << 16 | std::uint32_t{file[at + 2]} << 8 |
               std::uint32_t{file[at + 3]};
    };
    // From here on, the offset stands at the length field of the next chunk. In a file that starts
    // with a 13-byte IHDR, the second chunk begins at 8 + 12 + 13 = 33.
    std::size_t at = 8;
    while (at < file.size()) {
        // A chunk takes at least 12 bytes: length, type and CRC, four each. Checking this first
        // keeps the length read in bounds and the subtraction below from wrapping. The failure is
        // recorded without ASSERT, which cannot be used in a function that returns a value, and
        // the chunks found so far are returned.
        if (file.size() - at < 12) {
            ADD_FAILURE() << "truncated chunk at " << at;
            break;
        }
        const std::uint32_t length = be32(at);
        // Comparing against the bytes left, rather than adding to the length, avoids 32-bit
        // overflow when a corrupt length is close to the maximum.
        if (file.size() - at - 12 < length) {
            ADD_FAILURE() << "chunk overruns the file at " << at;
            break;
        }
        Chunk c{std::string(file.begin() + static_cast<long>(at) + 4, file.begin() + static_cast<long>(at) + 8),
                ByteVec(file.begin() + static_cast<long>(at) + 8, file.begin() + static_cast<long>(at) + 8 + length)};
        // The CRC covers the type and the data but not the length field, so it starts four bytes
        // in and spans length + 4.
        const uLong crc = crc32(0, file.data() + at + 4, length + 4);
        EXPECT_EQ(be32(at + 8 + length), crc) << c.type;
        out.push_back(std::move(c));
        at += 12 + length;
    }
    return out;
}

std::vector<std::string> types_of(const std::vector<Chunk>& chunks) {
    std::vector<std::string> types;
    for (const Chunk& c : chunks) types.push_back(c.type);
    return types;
}

// The inverse of the reader in chunks_of: 11811 becomes 0, 0, 46, 35.
ByteVec be32_bytes(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v)};
}

ByteVec concat(std::initializer_list<ByteVec> parts) {
    ByteVec out;
    for (const ByteVec& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The five zeros are the keyword's terminator, the compression flag and method, and the
// terminators of an empty language tag and an empty translated keyword. The keyword is copied as
// given, so this matches the writer only for ASCII keywords; others are stored as Latin-1.
ByteVec itxt_bytes(const std::string& keyword, const std::string& text) {
    ByteVec out(keyword.begin(), keyword.end());
    out.insert(out.end(), {0, 0, 0, 0, 0});
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// Artwork-like test content: smooth ramps, a noisy band and hard stripes, so
// every row filter wins somewhere.
ByteVec test_image(std::uint32_t w, std::uint32_t h, std::uint64_t seed) {
    ByteVec rgb(std::size_t{w} * h * 3);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::size_t i = (std::size_t{y} * w + x) * 3;
            // Row and column fill separate halves of the key, so the noise depends only on the
            // seed and the position, not on the order of the loops.
            const std::uint64_t noise = splitmix64(seed ^ (std::uint64_t{y} << 32 | x));
            // Rows 3, 10, 17 and so on are noise; an image of three rows or fewer has none.
            if (y % 7 == 3) {
                rgb[i] = static_cast<std::uint8_t>(noise);
                rgb[i + 1] = static_cast<std::uint8_t>(noise >> 8);
                rgb[i + 2] = static_cast<std::uint8_t>(noise >> 16);
            } else {
                // The sum may wrap: at x = 999 of 1000 it reaches 254 + 3 = 257, stored as 1. That
                // does no harm, as the decoded bytes are compared with these same bytes.
                rgb[i] = static_cast<std::uint8_t>(x * 255 / w + (noise & 3));
                rgb[i + 1] = static_cast<std::uint8_t>(y * 255 / h);
                rgb[i + 2] = static_cast<std::uint8_t>((x / 5) % 2 ? 200 : 30);
            }
        }
    }
    return rgb;
}

TEST(PngWriter, DecodesToTheInputPixelsAtEverySize) {
    // 1000 x 800 spans several compression strips; the narrow ones one.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes = {{1, 1},  {1, 9},   {2, 1},     {3, 2},
                                                                        {17, 5}, {700, 3}, {1000, 800}};
    for (const auto& [w, h] : sizes) {
        const ByteVec rgb = test_image(w, h, w * 31 + h);
        const auto png = encode_png(rgb, w, h, {});
        ASSERT_TRUE(png.has_value()) << png.error();
        Decoded d;
        ASSERT_TRUE(decode(*png, d)) << w << "x" << h;
        EXPECT_EQ(d.width, w);
        EXPECT_EQ(d.height, h);
        EXPECT_EQ(d.bit_depth, 8);
        EXPECT_EQ(d.color_type, PNG_COLOR_TYPE_RGB);
        EXPECT_EQ(d.interlace, PNG_INTERLACE_NONE);
        // 11811 pixels per metre times 0.0254 is about 300 pixels per inch.
        EXPECT_EQ(d.res_x, 11811u);
        EXPECT_EQ(d.res_y, 11811u);
        EXPECT_EQ(d.res_unit, PNG_RESOLUTION_METER);
        EXPECT_TRUE(d.pixels == rgb) << w << "x" << h;
        chunks_of(*png);  // every CRC holds
    }
}

// The five parts are the signature, which chunks_of checks, and the four chunks listed below.
TEST(PngWriter, SinglePixelWithoutTextHasExactlyTheFiveParts) {
    const ByteVec rgb = {200, 100, 7};
    const auto png = encode_png(rgb, 1, 1, {});
    ASSERT_TRUE(png.has_value());
    const std::vector<Chunk> chunks = chunks_of(*png);
    ASSERT_EQ(types_of(chunks), (std::vector<std::string>{"IHDR", "pHYs", "IDAT", "IEND"}));
    // After width and height come bit depth 8, colour type 2 (RGB), and zeros for compression,
    // filter method and no interlacing.
    EXPECT_EQ(chunks[0].data, concat({be32_bytes(1), be32_bytes(1), {8, 2, 0, 0, 0}}));
    EXPECT_EQ(chunks[1].data, concat({be32_bytes(11811), be32_bytes(11811), {1}}));
    EXPECT_TRUE(chunks[3].data.empty());

    // The image data is one zlib stream holding the filter byte and the pixel.
    ByteVec raw(16);
    // Holds the buffer's capacity going in and the unpacked length coming out, which the resize
    // then uses to trim the spare bytes.
    uLongf raw_len = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &raw_len, chunks[2].data.data(), chunks[2].data.size()), Z_OK);
    raw.resize(raw_len);
    // With no neighbours to predict from, every filter would leave these three bytes alike, so
    // only the leading 0 shows that filter None was chosen.
    EXPECT_EQ(raw, (ByteVec{0, 200, 100, 7}));
}

TEST(PngWriter, TextPairsBecomeUncompressedItxtChunksInOrder) {
    const std::vector<PngText> texts = {
        {"Title", "café-Ωmega.exe — quorbel 1.0.2"},
        {"Software", "quorbel 1.0.2"},
        {"Source", "Ünïcödé name 🎨.exe"},
        {"Source SHA-256", std::string(64, 'a')},
        {"quorbel settings", "style=flux palette=tide aspect=square frame=true variation=0"}};
    const ByteVec rgb = test_image(40, 30, 5);
    const auto png = encode_png(rgb, 40, 30, texts);
    ASSERT_TRUE(png.has_value()) << png.error();

    const std::vector<Chunk> chunks = chunks_of(*png);
    ASSERT_EQ(types_of(chunks),
              (std::vector<std::string>{"IHDR", "pHYs", "iTXt", "iTXt", "iTXt", "iTXt", "iTXt", "IDAT", "IEND"}));
    EXPECT_EQ(chunks[0].data, concat({be32_bytes(40), be32_bytes(30), {8, 2, 0, 0, 0}}));
    EXPECT_EQ(chunks[1].data, concat({be32_bytes(11811), be32_bytes(11811), {1}}));
    // Offset 2 skips IHDR and pHYs; the type check above guarantees that these indices exist.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(chunks[2 + i].data, itxt_bytes(texts[i].keyword, texts[i].text)) << i;
    }

    Decoded d;
    ASSERT_TRUE(decode(*png, d));
    ASSERT_EQ(d.texts.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(d.texts[i].keyword, texts[i].keyword);
        EXPECT_EQ(d.texts[i].text, texts[i].text);
        EXPECT_EQ(d.text_compression[i], PNG_ITXT_COMPRESSION_NONE);
        EXPECT_EQ(d.text_language[i], "|");
    }
    EXPECT_TRUE(d.pixels == rgb);
}

TEST(PngWriter, LatinOneKeywordIsStoredAsLatinOne) {
    const std::vector<PngText> texts = {{"Größe", "x"}};
    const auto png = encode_png(ByteVec{1, 2, 3}, 1, 1, texts);
    ASSERT_TRUE(png.has_value());
    const std::vector<Chunk> chunks = chunks_of(*png);
    ASSERT_EQ(chunks[2].type, "iTXt");
    // In UTF-8 the two special letters take two bytes each, but the keyword must hold one Latin-1
    // byte for each, F6 and DF. The expected bytes are therefore written out instead of coming
    // from itxt_bytes.
    EXPECT_EQ(chunks[2].data, (ByteVec{'G', 'r', 0xF6, 0xDF, 'e', 0, 0, 0, 0, 0, 'x'}));
}

TEST(PngWriter, RefusesInputItCannotEncode) {
    // The buffer length is set apart from width and height so that a case can make them disagree.
    struct Case {
        const char* name;
        std::uint32_t w, h;
        std::size_t bytes;
        std::vector<PngText> texts;
        const char* error;
    };
    // Each row breaks one rule and meets those checked before it. A 2 x 2 image needs 12 bytes, so
    // 11 and 13 sit on either side. The huge height is one above the limit of 2^31 - 1 and comes
    // with an empty buffer, so it expects the limit to be tested before the buffer size.
    const std::vector<Case> cases = {
        {"zero width", 0, 1, 0, {}, "image width or height is zero"},
        {"zero height", 1, 0, 0, {}, "image width or height is zero"},
        {"short buffer", 2, 2, 11, {}, "pixel data does not match the image size"},
        {"long buffer", 2, 2, 13, {}, "pixel data does not match the image size"},
        {"huge height", 1, 0x80000000u, 0, {}, "image height exceeds the PNG limit"},
        {"empty keyword", 1, 1, 3, {{"", "x"}}, "invalid text keyword"},
        {"80-character keyword", 1, 1, 3, {{std::string(80, 'k'), "x"}}, "invalid text keyword"},
        {"leading space", 1, 1, 3, {{" Title", "x"}}, "invalid text keyword"},
        {"trailing space", 1, 1, 3, {{"Title ", "x"}}, "invalid text keyword"},
        {"double space", 1, 1, 3, {{"Source  SHA", "x"}}, "invalid text keyword"},
        {"control character", 1, 1, 3, {{"Ti\ttle", "x"}}, "invalid text keyword"},
        {"beyond Latin-1", 1, 1, 3, {{"Ω", "x"}}, "invalid text keyword"},
        {"invalid UTF-8 text", 1, 1, 3, {{"Title", "a\xff"}}, "text is not valid UTF-8"},
    };
    for (const Case& c : cases) {
        const ByteVec rgb(c.bytes, 0);
        const auto png = encode_png(rgb, c.w, c.h, c.texts);
        ASSERT_FALSE(png.has_value()) << c.name;
        // Messages are compared word for word, so rewording one in the encoder means changing it
        // here too.
        EXPECT_EQ(png.error(), c.error) << c.name;
    }
    // 79 characters is the longest keyword PNG allows.
    EXPECT_TRUE(encode_png(ByteVec(3), 1, 1, std::vector<PngText>{{std::string(79, 'k'), ""}}));
}

TEST(PngWriter, SameBytesWithAnyNumberOfThreads) {
    const ByteVec rgb = test_image(1200, 900, 77);
    const auto parallel = encode_png(rgb, 1200, 900, {});
    ASSERT_TRUE(parallel.has_value());
    // The limit lasts until this object is destroyed at the end of the test, so the parallel
    // encoding has to come before it.
    tbb::global_control one_thread(tbb::global_control::max_allowed_parallelism, 1);
    const auto serial = encode_png(rgb, 1200, 900, {});
    ASSERT_TRUE(serial.has_value());
    EXPECT_TRUE(*parallel == *serial);
    // Without texts, three chunks are not IDAT, so more than five means at least three strips.
    // With a single strip the comparison above would prove nothing about threads.
    EXPECT_GT(types_of(chunks_of(*serial)).size(), 5u);  // several IDAT strips
}

}  // namespace
}  // namespace quorbel::render
