// Static-library archives: one region per member, header included, so the
// artwork shows the members as the linker would see them.
#include <algorithm>
#include <string>

#include "analysis/formats/archive_constants.h"
#include "analysis/formats/readers.h"
#include "common/unicode.h"
#include "common/utf8.h"

namespace quorbel::analysis {
namespace {

// A header field as text: decoded leniently and trimmed of white space, since
// the fields are space-padded ASCII but hostile files may hold anything.
std::string trimmed_field(Bytes field) {
    const std::u32string points = decode_code_points(decode_utf8_lossy(field));
    std::size_t begin = 0;
    std::size_t end = points.size();
    while (begin < end && is_white_space(points[begin])) ++begin;
    while (end > begin && is_white_space(points[end - 1])) --end;
    return encode_utf8(std::u32string_view(points).substr(begin, end - begin));
}

// A member's size: decimal digits with an optional leading '+', fitting in 64
// bits; anything else counts as 0, so the member covers only its header.
std::uint64_t parse_member_size(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return 0;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return 0;
        const std::optional<std::uint64_t> scaled = checked_mul(value, 10);
        if (!scaled) return 0;
        const std::optional<std::uint64_t> sum = checked_add(*scaled, static_cast<std::uint64_t>(c - '0'));
        if (!sum) return 0;
        value = *sum;
    }
    return value;
}

bool field_equals(Bytes bytes, std::uint64_t offset, std::span<const std::uint8_t> expected) {
    const std::optional<Bytes> field = slice(bytes, offset, expected.size());
    return field && std::ranges::equal(*field, expected);
}

RegionSpan member_region(std::string_view name, std::uint64_t offset, std::uint64_t size) {
    // "/" (GNU symbol index) and "//" (GNU long-name table) trim to nothing.
    if (name.empty() || name.starts_with(ar::BSD_SYMBOL_TABLE))
        return new_region_span("symbol table", RegionKind::Debug, offset, size);
    // GNU "/<index>" and BSD "#1/<length>" keep the real name elsewhere.
    if (name.starts_with('/') || name.starts_with(ar::BSD_LONG_NAME))
        return new_region_span("member", RegionKind::Code, offset, size);
    return new_region_span(name, RegionKind::Code, offset, size);
}

}  // namespace

FormatInfo describe_archive(Bytes bytes, std::string_view /*ext*/) {
    FormatInfo info = new_format_info(FileKind::Archive, "static library archive");
    info.regions.push_back(new_region_span("archive header", RegionKind::Header, 0, ar::MAGIC.size()));

    const std::uint64_t length = bytes.size();
    std::uint64_t h = ar::MAGIC.size();
    // Every step moves h forward by at least a header, so the walk ends.
    while (in_bounds(bytes, h, ar::HEADER_SIZE)) {
        if (!field_equals(bytes, h + ar::TERMINATOR_OFFSET, ar::TERMINATOR)) break;
        std::string name = trimmed_field(*slice(bytes, h + ar::NAME_OFFSET, ar::NAME_SIZE));
        while (!name.empty() && name.back() == '/') name.pop_back();
        std::uint64_t size = parse_member_size(trimmed_field(*slice(bytes, h + ar::SIZE_OFFSET, ar::SIZE_SIZE)));
        const std::uint64_t data = h + ar::HEADER_SIZE;
        // A member whose data would start at the end of the input gets no region.
        if (data >= length) break;
        size = std::min(size, length - data);
        info.regions.push_back(member_region(name, h, ar::HEADER_SIZE + size));
        h = data + size + (size & 1);
    }
    return info;
}

}  // namespace quorbel::analysis
