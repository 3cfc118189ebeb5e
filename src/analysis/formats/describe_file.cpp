/*
 * Picks the reader for an input by trying candidates in a fixed order and returning the first
 * description produced. Some readers are called only after a signature or size test here, others
 * judge the bytes themselves, and an empty optional passes the input on. The order is part of the
 * result, since the same bytes could satisfy more than one reader.
 */
#include "analysis/formats/describe_file.h"

#include <algorithm>
#include <array>
#include <string>

#include "analysis/formats/archive_constants.h"
#include "analysis/formats/ole_constants.h"
#include "analysis/formats/readers.h"

namespace quorbel::analysis {

namespace {

constexpr std::array<std::uint8_t, 4> elf_magic{0x7F, 'E', 'L', 'F'};
// The last two rows are the first two with their bytes reversed, so images of either byte order
// match.
constexpr std::array<std::array<std::uint8_t, 4>, 4> macho_magics{{
    {0xFE, 0xED, 0xFA, 0xCE},
    {0xFE, 0xED, 0xFA, 0xCF},
    {0xCE, 0xFA, 0xED, 0xFE},
    {0xCF, 0xFA, 0xED, 0xFE},
}};
constexpr std::array<std::uint8_t, 4> fat_magic{0xCA, 0xFE, 0xBA, 0xBE};
constexpr std::uint32_t max_fat_architectures = 23;
constexpr std::size_t zip_end_record_size = 22;

template <std::size_t N>
bool starts_with(Bytes bytes, const std::array<std::uint8_t, N>& magic) {
    // The size test must come first: it keeps the comparison from reading past the end of a short
    // input.
    return bytes.size() >= N && std::equal(magic.begin(), magic.end(), bytes.begin());
}

bool is_macho(Bytes bytes) {
    return std::ranges::any_of(macho_magics, [&](const auto& m) { return starts_with(bytes, m); });
}

// A count of 0 or above 23 is a Java class file or junk, not a fat header.
bool is_universal(Bytes bytes) {
    if (!starts_with(bytes, fat_magic)) return false;
    // In a class file these four bytes are the minor and major version: 0 and 52 read as a count
    // of 52, which is above the limit.
    const std::optional<std::uint32_t> count = read_u32be(bytes, 4);
    return count && *count >= 1 && *count <= max_fat_architectures;
}

}  // namespace

FormatInfo describe_file(Bytes bytes, std::string_view source_name, Refusals* refusals) {
    const std::string ext = lowercase_extension(source_name);

    if (std::optional<FormatInfo> pe = describe_pe(bytes, ext, refusals)) return std::move(*pe);

    if (starts_with(bytes, elf_magic)) {
        if (std::optional<FormatInfo> elf = describe_elf(bytes, refusals)) return std::move(*elf);
    }
    // A Mach-O image the parser refuses goes on to the archive test, never
    // to the universal one.
    if (is_macho(bytes)) {
        if (std::optional<FormatInfo> macho = describe_macho_file(bytes, refusals)) return std::move(*macho);
    } else if (is_universal(bytes)) {
        if (std::optional<FormatInfo> fat = describe_universal(bytes, refusals)) return std::move(*fat);
    }

    if (starts_with(bytes, ar::MAGIC)) return describe_archive(bytes, ext);
    // Even an empty ZIP needs an end record of this size. There is no signature test here, so
    // describe_zip decides for itself.
    if (bytes.size() >= zip_end_record_size) {
        if (std::optional<FormatInfo> zip = describe_zip(bytes, ext, refusals)) return std::move(*zip);
    }
    if (starts_with(bytes, ole::MAGIC)) return describe_ole(bytes, ext);

    // Tried after the signatures because some of them, like that of an archive, are themselves
    // printable.
    if (std::optional<FormatInfo> text = describe_text(bytes, ext)) return std::move(*text);
    return describe_binary();
}

}  // namespace quorbel::analysis
