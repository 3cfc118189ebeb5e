/*
 * Helpers around the analysis records: they build spans and format records, split paths into
 * names, stems and extensions, and answer offset queries on a finished genome. The stem and
 * extension functions both start from path_file_name, so they agree on what counts as a file name.
 * Nothing here keeps state between calls. region_at relies on regions sorted by offset, and
 * range_histogram on chunks of equal width that together span the genome's length.
 */
#include "analysis/genome.h"

#include <algorithm>
#include <cmath>

#include "common/saturate.h"
#include "common/unicode.h"
#include "common/utf8.h"

namespace quorbel::analysis {

RegionSpan new_region_span(std::string_view name, RegionKind kind, std::uint64_t offset,
                           std::uint64_t size) {
    // The braces fill RegionSpan by position, in another order than the parameters; swapping
    // offset and size here would still compile.
    return RegionSpan{std::string(name), offset, size, kind};
}

FormatInfo new_format_info(FileKind kind, std::string_view description) {
    FormatInfo info;
    info.kind = kind;
    info.description = std::string(description);
    return info;
}

// identity_text writes these spellings into its text, so changing one changes the seed of inputs
// without a product. The switch has no default, which lets compilers warn about a forgotten
// enumerator; the last return covers values outside the enum.
std::string_view file_kind_name(FileKind kind) {
    switch (kind) {
        case FileKind::Pe: return "Pe";
        case FileKind::Elf: return "Elf";
        case FileKind::MachO: return "MachO";
        case FileKind::Universal: return "Universal";
        case FileKind::Archive: return "Archive";
        case FileKind::Zip: return "Zip";
        case FileKind::Ole: return "Ole";
        case FileKind::Folder: return "Folder";
        case FileKind::Text: return "Text";
        case FileKind::Unknown: return "Unknown";
    }
    return "Unknown";
}

// The result is a view into path and is valid only as long as the characters behind it. For
// "dir/a.txt/./" the first loop drops the slash, the dot and the slash again, then the scan back
// to a separator leaves "a.txt".
std::optional<std::string_view> path_file_name(std::string_view path) {
    const auto is_sep = [](char c) { return c == '/' || c == '\\'; };
    // Trailing separators and "." components do not name anything.
    while (!path.empty()) {
        if (is_sep(path.back())) {
            path.remove_suffix(1);
        } else if (path == "." || (path.size() >= 2 && path.back() == '.' && is_sep(path[path.size() - 2]))) {
            // Only a dot that is a whole component gets here; the last dot of "a." or of ".."
            // follows no separator and ends the loop.
            path.remove_suffix(1);
        } else {
            break;
        }
    }
    std::size_t start = path.size();
    while (start > 0 && !is_sep(path[start - 1])) --start;
    const std::string_view name = path.substr(start);
    if (name.empty() || name == "..") return std::nullopt;
    // A bare drive ("C:") is a root, not a file name.
    if (start == 0 && name.size() == 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        return std::nullopt;
    return name;
}

std::optional<std::string> file_stem(std::string_view path) {
    const std::optional<std::string_view> name = path_file_name(path);
    if (!name) return std::nullopt;
    // The last dot decides, so "a.tar.gz" gives "a.tar", while ".profile" is its own stem. No
    // multi-byte UTF-8 sequence contains a dot byte, so cutting before decoding splits no
    // character.
    const std::size_t dot = name->rfind('.');
    if (dot == std::string_view::npos || dot == 0) return decode_utf8_lossy(*name);
    return decode_utf8_lossy(name->substr(0, dot));
}

std::string lowercase_extension(std::string_view name) {
    const std::optional<std::string_view> file = path_file_name(name);
    if (!file) return {};
    const std::size_t dot = file->rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return to_lower(decode_utf8_lossy(file->substr(dot + 1)));
}

std::string display_title(const Genome& genome) {
    if (genome.product) return *genome.product;
    // A source name such as "/" or "C:" has no stem and falls through to the raw name.
    if (std::optional<std::string> stem = file_stem(genome.source_name)) return *stem;
    return genome.source_name;
}

std::uint64_t region_at(const Genome& genome, std::uint64_t offset) {
    const std::vector<Region>& regions = genome.regions;
    if (regions.empty()) return 0;
    // Last region starting at or before offset (the first when none does).
    const auto after = std::upper_bound(regions.begin(), regions.end(), offset,
                                        [](std::uint64_t o, const Region& r) { return o < r.offset; });
    // Without the test for begin(), an offset before the first region would wrap the index below
    // zero.
    std::uint64_t index = after == regions.begin() ? 0 : static_cast<std::uint64_t>(after - regions.begin()) - 1;
    const Region& r = regions[index];
    const bool inside = offset >= r.offset && offset - r.offset < r.size;
    // The offset lies behind this region's end, so the next one is taken: with regions 0..100 and
    // 200..300, offset 150 gives index 1. Behind the last region the clamp below undoes the step.
    if (!inside && offset >= r.offset) ++index;
    return std::min<std::uint64_t>(index, regions.size() - 1);
}

// Each chunk adds its counts scaled by the share of it that the range covers, as if its bytes were
// spread evenly. With length 1000 and ten chunks, 150..300 takes half of chunk 1 and all of chunk
// 2.
std::array<double, 256> range_histogram(const Genome& genome, std::uint64_t start,
                                        std::uint64_t end) {
    std::array<double, 256> result{};
    if (start >= end || genome.chunk_histograms.empty()) return result;
    const std::uint64_t c = genome.chunk_histograms.size();
    const double w = static_cast<double>(genome.length) / static_cast<double>(c);
    const double s = static_cast<double>(start);
    const double e = static_cast<double>(end);
    const std::uint64_t i = std::min(c - 1, saturating_cast<std::uint64_t>(std::floor(s / w)));
    const std::uint64_t l = saturating_cast<std::uint64_t>(std::ceil(e / w));
    const std::uint64_t stop = i < l ? std::min(l, c) : i + 1;
    for (std::uint64_t k = i; k < stop; ++k) {
        const double lo = static_cast<double>(k) * w;
        const double hi = lo + w;
        // A range starting past the last chunk still visits that chunk, but the overlap is then
        // not positive and the clamp to 0 adds nothing.
        const double weight = std::max(0.0, std::min(e, hi) - std::max(s, lo)) / w;
        if (weight > 0.0) {
            const ChunkHistogram& counts = genome.chunk_histograms[static_cast<std::size_t>(k)];
            for (std::size_t b = 0; b < 256; ++b) result[b] += static_cast<double>(counts[b]) * weight;
        }
    }
    return result;
}

void append_hex(std::span<const std::uint8_t> bytes, std::string& text) {
    static constexpr char digits[] = "0123456789abcdef";
    text.reserve(text.size() + bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 15]);
    }
}

}  // namespace quorbel::analysis
