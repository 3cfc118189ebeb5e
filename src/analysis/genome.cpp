/*
 * Builds small analysis records, splits paths into names, and answers offset questions about a
 * finished Genome. The path functions rest on last_component: path_file_name and path_parent cut
 * the text at the bounds it finds, and file_stem, lowercase_extension and display_title build on
 * path_file_name. region_at needs the regions sorted by offset, and range_histogram treats the
 * chunk histograms as equal slices of the genome's length. No state is kept between calls, so they
 * can be made in any order.
 */
#include "analysis/genome.h"

#include <algorithm>
#include <cmath>

#include "common/saturate.h"
#include "common/unicode.h"
#include "common/utf8.h"

namespace quorbel::analysis {

// The braces follow the field order of RegionSpan, where kind comes last, not the parameter order.
// Offset and size are stored unchecked.
RegionSpan new_region_span(std::string_view name, RegionKind kind, std::uint64_t offset, std::uint64_t size) {
    return RegionSpan{std::string(name), offset, size, kind};
}

FormatInfo new_format_info(FileKind kind, std::string_view description) {
    FormatInfo info;
    info.kind = kind;
    info.description = std::string(description);
    return info;
}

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
    // Reached only by a value outside the enumerators. Without a default case, compilers that
    // check enum switches can point out a kind added without a name.
    return "Unknown";
}

namespace {

bool separates(char c, PathSeparators separators) {
    return c == '/' || (separators == PathSeparators::Any && c == '\\');
}

// Where the last component of a path starts and ends; nothing when it has
// none.
struct ComponentSpan {
    std::size_t start = 0;
    // One past the component's last character.
    std::size_t end = 0;
};

std::optional<ComponentSpan> last_component(std::string_view path, PathSeparators separators) {
    const auto is_sep = [separators](char c) { return separates(c, separators); };
    // Trailing separators and "." components do not name anything.
    std::size_t end = path.size();
    // Works backwards: "dir/file/./" shrinks to "dir/file". A dot goes only when it is a whole
    // component, so "file." keeps its dot and ".." is left for the check below.
    while (end > 0) {
        if (is_sep(path[end - 1])) {
            --end;
        } else if (path[end - 1] == '.' && (end == 1 || is_sep(path[end - 2]))) {
            --end;
        } else {
            break;
        }
    }
    std::size_t start = end;
    while (start > 0 && !is_sep(path[start - 1])) --start;
    const std::string_view name = path.substr(start, end - start);
    // The name is empty when the path held nothing but separators and "." components.
    if (name.empty() || name == "..") return std::nullopt;
    // A bare drive ("C:") is a root, not a file name.
    if (separators == PathSeparators::Any && start == 0 && name.size() == 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        return std::nullopt;
    return ComponentSpan{start, end};
}

}  // namespace

std::optional<std::string_view> path_file_name(std::string_view path, PathSeparators separators) {
    const std::optional<ComponentSpan> span = last_component(path, separators);
    if (!span) return std::nullopt;
    return path.substr(span->start, span->end - span->start);
}

std::string path_name_text(const std::filesystem::path& path) {
    const std::string& text = path.native();
    return decode_utf8_lossy(path_file_name(text, PathSeparators::System).value_or(text));
}

std::optional<std::filesystem::path> path_parent(const std::filesystem::path& path) {
    const std::string& text = path.native();
    const std::optional<ComponentSpan> span = last_component(text, PathSeparators::System);
    // A start of 0 means nothing stands before the component, as in "tool.exe".
    if (!span || span->start == 0) return std::nullopt;
    // The cut first falls just after the separator: "a//b" starts at "a//" and is trimmed to "a",
    // while "/tool.exe" stops at "/".
    std::size_t end = span->start;
    // Keep the root's own separator.
    while (end > 1 && text[end - 1] == '/') --end;
    return std::filesystem::path(text.substr(0, end));
}

std::optional<std::string> file_stem(std::string_view path) {
    const std::optional<std::string_view> name = path_file_name(path, PathSeparators::Any);
    if (!name) return std::nullopt;
    const std::size_t dot = name->rfind('.');
    // A leading dot does not start an extension, so ".profile" stays whole; "data.tar.gz" gives
    // "data.tar".
    if (dot == std::string_view::npos || dot == 0) return decode_utf8_lossy(*name);
    return decode_utf8_lossy(name->substr(0, dot));
}

std::string lowercase_extension(std::string_view name) {
    const std::optional<std::string_view> file = path_file_name(name, PathSeparators::Any);
    if (!file) return {};
    const std::size_t dot = file->rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return to_lower(decode_utf8_lossy(file->substr(dot + 1)));
}

std::string display_title(const Genome& genome) {
    if (genome.product) return *genome.product;
    if (std::optional<std::string> stem = file_stem(genome.source_name)) return *stem;
    return genome.source_name;
}

std::uint64_t region_at(const Genome& genome, std::uint64_t offset) {
    const std::vector<Region>& regions = genome.regions;
    // With no regions this 0 is not a valid index, so check for an empty list before using it.
    if (regions.empty()) return 0;
    // Last region starting at or before offset (the first when none does).
    const auto after = std::upper_bound(regions.begin(), regions.end(), offset,
                                        [](std::uint64_t o, const Region& r) { return o < r.offset; });
    std::uint64_t index = after == regions.begin() ? 0 : static_cast<std::uint64_t>(after - regions.begin()) - 1;
    const Region& r = regions[index];
    // Testing offset >= r.offset first keeps the subtraction from wrapping, and comparing the
    // difference avoids an overflow in offset + size.
    const bool inside = offset >= r.offset && offset - r.offset < r.size;
    // An offset in a gap goes to the next region: with regions 0..100 and 200..250, offset 150
    // gives index 1. Offset 300 would give 2, which the clamp below brings back to 1.
    if (!inside && offset >= r.offset) ++index;
    return std::min<std::uint64_t>(index, regions.size() - 1);
}

std::array<double, 256> range_histogram(const Genome& genome, std::uint64_t start, std::uint64_t end) {
    std::array<double, 256> result{};
    if (start >= end || genome.chunk_histograms.empty()) return result;
    const std::uint64_t c = genome.chunk_histograms.size();
    const double w = static_cast<double>(genome.length) / static_cast<double>(c);
    const double s = static_cast<double>(start);
    const double e = static_cast<double>(end);
    // With a length of 1000 and 4 chunks, w is 250. The range 200..300 then runs from chunk 0 up
    // to, but not including, chunk 2.
    const std::uint64_t i = std::min(c - 1, saturating_cast<std::uint64_t>(std::floor(s / w)));
    const std::uint64_t l = saturating_cast<std::uint64_t>(std::ceil(e / w));
    // Visits at least one chunk even if rounding puts the range's end no later than chunk i.
    const std::uint64_t stop = i < l ? std::min(l, c) : i + 1;
    for (std::uint64_t k = i; k < stop; ++k) {
        const double lo = static_cast<double>(k) * w;
        const double hi = lo + w;
        // The share of the chunk that the range covers, taking its bytes as evenly spread. For
        // 200..300 above, both chunks weigh 50 / 250 = 0.2. A range past the end overlaps nothing
        // and adds nothing.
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
        // The high half comes first, so 0x0a becomes "0a".
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 15]);
    }
}

}  // namespace quorbel::analysis
