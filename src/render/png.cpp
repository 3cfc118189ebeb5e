#include "render/png.h"

// [SECTION] chunk writing
// [SECTION] input checks
// [SECTION] row filters
// [SECTION] strip compression
// [SECTION] encode_png
//
// The image data is one zlib stream, but it is compressed in parallel: the
// rows are cut into strips of about 256 KiB, and each strip is filtered
// and deflated on the pool as a raw deflate stream of its own that ends on a
// byte-aligned flush (the last strip ends the stream instead). Laid end to
// end behind one zlib header, the pieces form a valid deflate stream; the
// Adler-32 of the whole is combined from the strips'. The strip size depends
// only on the image width, so the bytes are the same with any number of
// threads.

#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

#include "common/fatal.h"
#include "common/utf8.h"

namespace quorbel::render {
namespace {

// ---------------------------------------------------------------------------
// [SECTION] chunk writing

constexpr std::array<std::uint8_t, 8> SIGNATURE = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr std::uint64_t MAX_CHUNK_DATA = 0x7FFFFFFF;  // PNG lengths are 31-bit

void put_u32be(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

uLong crc_of(uLong crc, std::span<const std::uint8_t> bytes) {
    // zlib takes lengths as uInt; chunk data is below 2^31, so one call does.
    return crc32(crc, bytes.data(), static_cast<uInt>(bytes.size()));
}

// Appends a chunk: length, type, data and the CRC-32 of type and data.
void put_chunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data) {
    put_u32be(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t type_at = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    const std::span<const std::uint8_t> covered(out.data() + type_at, out.size() - type_at);
    put_u32be(out, static_cast<std::uint32_t>(crc_of(crc32(0, nullptr, 0), covered)));
}

// ---------------------------------------------------------------------------
// [SECTION] input checks

// The keyword as the Latin-1 bytes PNG stores: printable characters only,
// no leading, trailing or doubled space, 1 to 79 of them.
std::expected<std::string, std::string> latin1_keyword(std::string_view keyword) {
    if (decode_utf8_lossy(keyword) != keyword) return std::unexpected("invalid text keyword");
    std::string bytes;
    for (const char32_t c : decode_code_points(keyword)) {
        const bool printable = (c >= 0x20 && c <= 0x7E) || (c >= 0xA1 && c <= 0xFF);
        if (!printable || (c == U' ' && (bytes.empty() || bytes.back() == ' '))) {
            return std::unexpected("invalid text keyword");
        }
        bytes.push_back(static_cast<char>(c));
    }
    if (bytes.empty() || bytes.size() > 79 || bytes.back() == ' ') {
        return std::unexpected("invalid text keyword");
    }
    return bytes;
}

// The data of an uncompressed iTXt chunk with empty language tag and
// translated keyword.
std::expected<std::vector<std::uint8_t>, std::string> itxt_data(const PngText& t) {
    const auto keyword = latin1_keyword(t.keyword);
    if (!keyword) return std::unexpected(keyword.error());
    if (decode_utf8_lossy(t.text) != t.text) return std::unexpected("text is not valid UTF-8");
    if (t.text.size() > MAX_CHUNK_DATA - keyword->size() - 5) {
        return std::unexpected("text too long for a PNG chunk");
    }
    std::vector<std::uint8_t> data(keyword->begin(), keyword->end());
    // keyword terminator, compression flag, compression method, then the
    // terminators of the empty language tag and translated keyword
    data.insert(data.end(), {0, 0, 0, 0, 0});
    data.insert(data.end(), t.text.begin(), t.text.end());
    return data;
}

// ---------------------------------------------------------------------------
// [SECTION] row filters

constexpr std::size_t BPP = 3;  // bytes per pixel, and the Sub/Avg/Paeth distance

enum Filter : std::uint8_t { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

// The filters below are written without branches on the data and without
// loop-carried state (each reads only the raw rows), so the compiler can
// vectorise them: on grainy artwork a branchy Paeth predictor mispredicts on
// nearly every byte.

inline std::uint8_t paeth_predictor(int a, int b, int c) {
    const int pa = std::abs(b - c);          // |p - a| with p = a + b - c
    const int pb = std::abs(a - c);          // |p - b|
    const int pc = std::abs(a + b - 2 * c);  // |p - c|
    const int ab = pb < pa ? b : a;
    const int pab = pb < pa ? pb : pa;
    return static_cast<std::uint8_t>(pc < pab ? c : ab);
}

// The usual adaptive choice: the filter whose output, read as signed bytes,
// has the smallest sum of magnitudes tends to deflate best. A row holds at
// most 2^30 bytes of at most 128 each, so the sum fits 64 bits easily; per
// row it is summed in 32 bits in chunks to keep the loop vectorisable.
std::uint64_t filtered_cost(const std::uint8_t* __restrict row, std::size_t n) {
    std::uint64_t total = 0;
    constexpr std::size_t CHUNK = std::size_t{1} << 20;  // 2^20 x 128 fits 32 bits
    for (std::size_t at = 0; at < n; at += CHUNK) {
        const std::size_t end = std::min(n, at + CHUNK);
        std::uint32_t sum = 0;
        for (std::size_t i = at; i < end; ++i) {
            const std::uint32_t v = row[i];
            sum += v < 128 ? v : 256 - v;
        }
        total += sum;
    }
    return total;
}

void filter_sub(const std::uint8_t* __restrict x, std::size_t n, std::uint8_t* __restrict out) {
    for (std::size_t i = 0; i < BPP && i < n; ++i) out[i] = x[i];
    for (std::size_t i = BPP; i < n; ++i) out[i] = static_cast<std::uint8_t>(x[i] - x[i - BPP]);
}

void filter_up(const std::uint8_t* __restrict x, const std::uint8_t* __restrict b, std::size_t n,
               std::uint8_t* __restrict out) {
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(x[i] - b[i]);
}

void filter_average(const std::uint8_t* __restrict x, const std::uint8_t* __restrict b, std::size_t n,
                    std::uint8_t* __restrict out) {
    for (std::size_t i = 0; i < BPP && i < n; ++i) out[i] = static_cast<std::uint8_t>(x[i] - (b[i] >> 1));
    for (std::size_t i = BPP; i < n; ++i) {
        out[i] = static_cast<std::uint8_t>(x[i] - ((x[i - BPP] + b[i]) >> 1));
    }
}

void filter_paeth(const std::uint8_t* __restrict x, const std::uint8_t* __restrict b, std::size_t n,
                  std::uint8_t* __restrict out) {
    for (std::size_t i = 0; i < BPP && i < n; ++i) out[i] = static_cast<std::uint8_t>(x[i] - b[i]);
    for (std::size_t i = BPP; i < n; ++i) {
        out[i] = static_cast<std::uint8_t>(x[i] - paeth_predictor(x[i - BPP], b[i], b[i - BPP]));
    }
}

// Writes the filter byte and the filtered row x (previous row b) to out,
// using `scratch` (4 x n bytes) for the candidates.
void filter_row(const std::uint8_t* x, const std::uint8_t* b, std::size_t n, std::uint8_t* scratch, std::uint8_t* out) {
    const std::array<std::uint8_t*, 4> candidate = {scratch, scratch + n, scratch + 2 * n, scratch + 3 * n};
    filter_sub(x, n, candidate[0]);
    filter_up(x, b, n, candidate[1]);
    filter_average(x, b, n, candidate[2]);
    filter_paeth(x, b, n, candidate[3]);

    const std::uint8_t* best = x;
    Filter best_filter = None;
    std::uint64_t best_cost = filtered_cost(x, n);
    for (std::size_t k = 0; k < candidate.size(); ++k) {
        const std::uint64_t cost = filtered_cost(candidate[k], n);
        if (cost < best_cost) {
            best_cost = cost;
            best = candidate[k];
            best_filter = static_cast<Filter>(k + 1);
        }
    }
    out[0] = best_filter;
    std::copy_n(best, n, out + 1);
}

// ---------------------------------------------------------------------------
// [SECTION] strip compression

constexpr std::size_t STRIP_TARGET_BYTES = std::size_t{1} << 18;
constexpr std::uint32_t MAX_WIDTH = std::uint32_t{1} << 28;  // rows below 2^30 bytes

struct Strip {
    std::vector<std::uint8_t> deflated;  // raw deflate, byte-aligned at its end
    uLong adler = 1;                     // of the strip's filtered bytes
    uLong crc = 0;                       // CRC-32 of `deflated` alone
    std::size_t filtered_size = 0;
};

// One pool thread's compressor and scratch, reused from strip to strip so
// that the steady state allocates only each strip's output.
class StripCompressor {
public:
    StripCompressor() {
        // The fastest level with the run-length matcher, which zlib offers
        // for filtered image data: on grainy artwork it is both quicker and
        // smaller than the general matcher, whose short matches rarely pay.
        if (deflateInit2(&zs_, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_RLE) != Z_OK) {
            fatal("cannot allocate the deflate state");
        }
    }
    ~StripCompressor() { deflateEnd(&zs_); }
    StripCompressor(const StripCompressor&) = delete;
    StripCompressor& operator=(const StripCompressor&) = delete;

    Strip compress(std::span<const std::uint8_t> rgb8, std::size_t row_bytes, std::size_t first_row, std::size_t rows,
                   bool last) {
        filtered_.resize(rows * (row_bytes + 1));
        scratch_.resize(4 * row_bytes);
        zero_row_.resize(row_bytes, 0);
        for (std::size_t r = 0; r < rows; ++r) {
            const std::size_t y = first_row + r;
            const std::uint8_t* x = rgb8.data() + y * row_bytes;
            const std::uint8_t* b = y == 0 ? zero_row_.data() : x - row_bytes;
            filter_row(x, b, row_bytes, scratch_.data(), filtered_.data() + r * (row_bytes + 1));
        }
        // A strip is 256 KiB or a single row below 2^30 bytes, so its
        // sizes fit zlib's 32-bit counters.
        Strip strip;
        strip.filtered_size = filtered_.size();
        strip.adler = adler32(1, filtered_.data(), static_cast<uInt>(filtered_.size()));
        strip.deflated = deflate_piece(filtered_, last);
        strip.crc = crc_of(crc32(0, nullptr, 0), strip.deflated);
        return strip;
    }

private:
    // `last` ends the stream; otherwise a full flush leaves it open and
    // byte-aligned, so the next strip's blocks can follow directly. The
    // output goes to scratch sized for the worst case and only its used part
    // is kept, so the strips together hold no more than the file.
    std::vector<std::uint8_t> deflate_piece(std::span<const std::uint8_t> data, bool last) {
        if (deflateReset(&zs_) != Z_OK) fatal("deflate state broken");
        deflated_.resize(
            std::max<std::size_t>(deflated_.size(), deflateBound(&zs_, static_cast<uLong>(data.size())) + 16));
        zs_.next_in = const_cast<Bytef*>(data.data());
        zs_.avail_in = static_cast<uInt>(data.size());
        const int flush = last ? Z_FINISH : Z_FULL_FLUSH;
        for (;;) {
            zs_.next_out = deflated_.data() + zs_.total_out;
            zs_.avail_out = static_cast<uInt>(deflated_.size() - zs_.total_out);
            const int rc = deflate(&zs_, flush);
            if (rc == Z_STREAM_ERROR) fatal("deflate state broken");
            const bool done = last ? rc == Z_STREAM_END : (zs_.avail_in == 0 && zs_.avail_out != 0);
            if (done) break;
            deflated_.resize(deflated_.size() * 2);
        }
        return {deflated_.begin(), deflated_.begin() + static_cast<std::ptrdiff_t>(zs_.total_out)};
    }

    z_stream zs_{};
    std::vector<std::uint8_t> filtered_;
    std::vector<std::uint8_t> scratch_;
    std::vector<std::uint8_t> zero_row_;
    std::vector<std::uint8_t> deflated_;
};

// Appends the image data as IDAT chunks, one per strip: the first also
// carries the zlib header, the last the combined Adler-32.
void put_image_data(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> rgb8, std::uint32_t width,
                    std::uint32_t height) {
    const std::size_t row_bytes = std::size_t{width} * BPP;
    const std::size_t rows_per_strip = std::max<std::size_t>(1, STRIP_TARGET_BYTES / (row_bytes + 1));
    const std::size_t strip_count = (height + rows_per_strip - 1) / rows_per_strip;

    std::vector<Strip> strips(strip_count);
    {
        tbb::enumerable_thread_specific<StripCompressor> compressors;
        tbb::parallel_for(std::size_t{0}, strip_count, [&](std::size_t s) {
            const std::size_t first = s * rows_per_strip;
            const std::size_t rows = std::min(rows_per_strip, std::size_t{height} - first);
            strips[s] = compressors.local().compress(rgb8, row_bytes, first, rows, s + 1 == strip_count);
        });
    }

    // CMF: deflate with a 32 KiB window; FLG: the fastest level, and the
    // check bits that make the pair a multiple of 31.
    constexpr std::array<std::uint8_t, 2> header = {0x78, 0x01};
    constexpr std::array<std::uint8_t, 4> type = {'I', 'D', 'A', 'T'};
    uLong adler = 1;
    std::vector<std::size_t> at(strip_count + 1);
    at[0] = out.size();
    for (std::size_t s = 0; s < strip_count; ++s) {
        adler = adler32_combine(adler, strips[s].adler, static_cast<z_off_t>(strips[s].filtered_size));
        at[s + 1] = at[s] + 12 + strips[s].deflated.size() + (s == 0 ? 2 : 0);
    }
    const std::array<std::uint8_t, 4> trailer = {
        static_cast<std::uint8_t>(adler >> 24), static_cast<std::uint8_t>(adler >> 16),
        static_cast<std::uint8_t>(adler >> 8), static_cast<std::uint8_t>(adler)};
    // Room for IEND too, so that the file is never moved once laid out.
    out.reserve(at[strip_count] + trailer.size() + 12);
    out.resize(at[strip_count] + trailer.size());

    // Each chunk's place is known, so the copying is done on the pool too;
    // the strip's CRC was taken there already and only the short head and
    // tail are added to it.
    tbb::parallel_for(std::size_t{0}, strip_count, [&](std::size_t s) {
        const Strip& strip = strips[s];
        const std::span<const std::uint8_t> head = std::span(header).first(s == 0 ? 2 : 0);
        const std::span<const std::uint8_t> tail = std::span(trailer).first(s + 1 == strip_count ? 4 : 0);
        const std::size_t length = head.size() + strip.deflated.size() + tail.size();
        if (length > MAX_CHUNK_DATA) fatal("deflated strip exceeds a chunk");

        uLong crc = crc_of(crc_of(crc32(0, nullptr, 0), type), head);
        crc = crc32_combine(crc, strip.crc, static_cast<z_off_t>(strip.deflated.size()));
        crc = crc_of(crc, tail);

        std::uint8_t* p = out.data() + at[s];
        const auto put32 = [&p](std::uint32_t v) {
            for (int k = 0; k < 4; ++k) *p++ = static_cast<std::uint8_t>(v >> (24 - 8 * k));
        };
        put32(static_cast<std::uint32_t>(length));
        p = std::copy(type.begin(), type.end(), p);
        p = std::copy(head.begin(), head.end(), p);
        p = std::copy(strip.deflated.begin(), strip.deflated.end(), p);
        p = std::copy(tail.begin(), tail.end(), p);
        put32(static_cast<std::uint32_t>(crc));
    });
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] encode_png

std::expected<std::vector<std::uint8_t>, std::string> encode_png(std::span<const std::uint8_t> rgb8,
                                                                 std::uint32_t width, std::uint32_t height,
                                                                 std::span<const PngText> texts) {
    if (width == 0 || height == 0) return std::unexpected("image width or height is zero");
    if (height > MAX_CHUNK_DATA) return std::unexpected("image height exceeds the PNG limit");
    // A strip holds at least one row, and zlib counts its input in 32 bits.
    if (width > MAX_WIDTH) return std::unexpected("image too wide for the encoder");
    if (rgb8.size() != std::uint64_t{width} * height * BPP) {
        return std::unexpected("pixel data does not match the image size");
    }
    std::vector<std::vector<std::uint8_t>> itxt;
    itxt.reserve(texts.size());
    for (const PngText& t : texts) {
        auto data = itxt_data(t);
        if (!data) return std::unexpected(data.error());
        itxt.push_back(std::move(*data));
    }

    std::vector<std::uint8_t> out(SIGNATURE.begin(), SIGNATURE.end());

    std::vector<std::uint8_t> ihdr;
    put_u32be(ihdr, width);
    put_u32be(ihdr, height);
    // bit depth 8, truecolour, deflate, adaptive filtering, no interlace
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    put_chunk(out, "IHDR", ihdr);

    std::vector<std::uint8_t> phys;
    put_u32be(phys, PNG_PIXELS_PER_METRE);
    put_u32be(phys, PNG_PIXELS_PER_METRE);
    phys.push_back(1);  // unit: metre
    put_chunk(out, "pHYs", phys);

    for (const auto& data : itxt) put_chunk(out, "iTXt", data);
    put_image_data(out, rgb8, width, height);
    put_chunk(out, "IEND", {});
    return out;
}

}  // namespace quorbel::render
