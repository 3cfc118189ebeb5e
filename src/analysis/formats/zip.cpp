// ZIP-based packages. The central directory is found from the end record and
// walked record by record; no entry data is read. Archives often sit behind a
// stub (self-extractors) without their offsets adjusted, so offsets are
// corrected by how far the directory really lies from where it claims to be.
#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "analysis/formats/extension_kinds.h"
#include "analysis/formats/package.h"
#include "analysis/formats/readers.h"
#include "analysis/formats/zip_constants.h"
#include "common/utf8.h"

namespace quorbel::analysis {
namespace {

// One central-directory record as the reader keeps it.
struct ZipEntry {
    std::string name;
    std::uint64_t offset = 0;  // local header, after the prefix correction
    std::uint16_t method = 0;
};

// Orders entries by offset, keeping directory order among equal offsets. The
// directory position breaks ties, so a plain sort is stable here.
void sort_by_offset(std::vector<ZipEntry>& entries) {
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::ranges::sort(order, [&](std::size_t a, std::size_t b) {
        return entries[a].offset != entries[b].offset ? entries[a].offset < entries[b].offset : a < b;
    });
    std::vector<ZipEntry> sorted;
    sorted.reserve(entries.size());
    for (std::size_t i : order) sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
}

// Where the end records say the central directory is, and where it ends in
// the input: at the end record, or at the ZIP64 end record when there is one.
struct DirectoryLocation {
    std::uint64_t count = 0;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;
    std::uint64_t end = 0;
};

bool has_signature(Bytes bytes, std::uint64_t offset, const zip::Signature& signature) {
    const std::optional<Bytes> field = slice(bytes, offset, signature.size());
    return field && std::ranges::equal(*field, signature);
}

// The last end-record signature in the span its comment could cover.
std::optional<std::uint64_t> find_end_record(Bytes bytes) {
    const std::uint64_t length = bytes.size();
    if (length < zip::END_SIZE) return std::nullopt;
    const std::uint64_t lowest = length > zip::END_SEARCH_SPAN ? length - zip::END_SEARCH_SPAN : 0;
    for (std::uint64_t p = length - zip::END_SIZE;; --p) {
        if (has_signature(bytes, p, zip::END_SIGNATURE)) return p;
        if (p == lowest) return std::nullopt;
    }
}

// The directory's count, size and offset from the end record at p, taken
// from the ZIP64 end record when the 32-bit fields defer to it; nothing when
// the ZIP64 records are cut off.
std::optional<DirectoryLocation> read_directory_location(Bytes bytes, std::uint64_t p) {
    ByteReader end(bytes, p + zip::END_ENTRY_COUNT);
    DirectoryLocation dir;
    dir.end = p;
    dir.count = end.u16();
    dir.size = end.u32();
    dir.offset = end.u32();
    if (!end.ok()) return std::nullopt;

    const bool deferred = dir.count == zip::ZIP64_COUNT_MARK || dir.offset == zip::ZIP64_MARK;
    if (!deferred || p < zip::ZIP64_LOCATOR_SIZE) return dir;
    const std::uint64_t locator = p - zip::ZIP64_LOCATOR_SIZE;
    if (!has_signature(bytes, locator, zip::ZIP64_LOCATOR_SIGNATURE)) return dir;
    // The locator lies wholly before the end record, so its field is there.
    ByteReader zip64(bytes);
    const std::uint64_t r = zip64.seek(locator + zip::ZIP64_LOCATOR_END_OFFSET).u64();
    if (!in_bounds(bytes, r, zip::ZIP64_END_SIGNATURE.size())) return std::nullopt;
    if (!has_signature(bytes, r, zip::ZIP64_END_SIGNATURE)) return dir;
    dir.count = zip64.seek(r + zip::ZIP64_END_ENTRY_COUNT).u64();
    dir.size = zip64.seek(r + zip::ZIP64_END_DIRECTORY_SIZE).u64();
    dir.offset = zip64.seek(r + zip::ZIP64_END_DIRECTORY_OFFSET).u64();
    if (!zip64.ok()) return std::nullopt;
    // The ZIP64 end record and its locator sit between the directory and the
    // end record, so the directory ends where the ZIP64 end record starts.
    dir.end = r;
    return dir;
}

// The 64-bit local header offset from a record's extra field: in the ZIP64
// block it follows whichever of the two sizes are marked as deferred. A later
// ZIP64 block overrides an earlier one; without one the mark stays.
std::uint64_t zip64_local_offset(Bytes extra, std::uint32_t uncompressed, std::uint32_t compressed) {
    std::uint64_t offset = zip::ZIP64_MARK;
    std::uint64_t block = 0;
    // Each block moves on by at least its 4-byte head.
    for (ByteReader head(extra);; head.seek(block)) {
        const std::uint16_t id = head.u16();
        const std::uint16_t size = head.u16();
        if (!head.ok()) break;
        if (id == zip::ZIP64_EXTRA_ID) {
            const std::uint64_t at = block + zip::EXTRA_BLOCK_HEAD_SIZE + (uncompressed == zip::ZIP64_MARK ? 8 : 0) +
                                     (compressed == zip::ZIP64_MARK ? 8 : 0);
            offset = read_u64le(extra, at).value_or(0);
        }
        block += zip::EXTRA_BLOCK_HEAD_SIZE + size;
    }
    return offset;
}

// The records from c on, at most count of them; nothing when a record is cut
// off by the end of the input. A record without its signature ends the list.
std::optional<std::vector<ZipEntry>> read_entries(Bytes bytes, std::uint64_t c, std::uint64_t count,
                                                  std::uint64_t shift) {
    std::vector<ZipEntry> entries;
    const std::uint64_t limit = std::min(count, zip::MAX_RECORDS);
    std::uint64_t q = c;
    for (std::uint64_t i = 0; i < limit; ++i) {
        if (!in_bounds(bytes, q, zip::DIRECTORY_SIGNATURE.size())) return std::nullopt;
        if (!has_signature(bytes, q, zip::DIRECTORY_SIGNATURE)) break;
        // The local offset is the record's last fixed field: if it is read,
        // the whole fixed part lies inside the input.
        ByteReader r(bytes);
        const std::uint16_t method = r.seek(q + zip::DIRECTORY_METHOD).u16();
        const std::uint32_t compressed = r.seek(q + zip::DIRECTORY_COMPRESSED_SIZE).u32();
        const std::uint32_t uncompressed = r.seek(q + zip::DIRECTORY_UNCOMPRESSED_SIZE).u32();
        const std::uint16_t name_length = r.seek(q + zip::DIRECTORY_NAME_LENGTH).u16();
        const std::uint16_t extra_length = r.seek(q + zip::DIRECTORY_EXTRA_LENGTH).u16();
        const std::uint16_t comment_length = r.seek(q + zip::DIRECTORY_COMMENT_LENGTH).u16();
        std::uint64_t local = r.seek(q + zip::DIRECTORY_LOCAL_OFFSET).u32();
        if (!r.ok()) return std::nullopt;

        const std::uint64_t name_at = q + zip::DIRECTORY_FIXED_SIZE;
        const std::optional<Bytes> name = slice(bytes, name_at, name_length);
        if (!name) return std::nullopt;
        const std::uint64_t extra_at = name_at + name_length;
        if (local == zip::ZIP64_MARK) {
            const std::optional<Bytes> extra = slice(bytes, extra_at, extra_length);
            if (!extra) return std::nullopt;
            local = zip64_local_offset(*extra, uncompressed, compressed);
        }
        // A 64-bit offset near the top must not wrap round to a small one;
        // saturated, it lies past the directory and gets no region.
        const std::uint64_t offset = checked_add(local, shift).value_or(UINT64_MAX);
        entries.push_back(ZipEntry{decode_utf8_lossy(*name), offset, method});
        // The header fields are 16-bit, so q stays far below overflow.
        q = extra_at + extra_length + comment_length;
    }
    return entries;
}

RegionKind entry_kind(const ZipEntry& entry) {
    const RegionKind kind = region_kind_for_extension(entry.name);
    if (kind == RegionKind::Data && entry.method != zip::METHOD_STORED) return RegionKind::Compressed;
    return kind;
}

bool starts_with_mz(Bytes bytes) { return read_u8(bytes, 0) == 'M' && read_u8(bytes, 1) == 'Z'; }

}  // namespace

std::optional<FormatInfo> describe_zip(Bytes bytes, std::string_view ext, Refusals* refusals) {
    const std::optional<std::uint64_t> p = find_end_record(bytes);
    if (!p) return std::nullopt;
    const std::optional<DirectoryLocation> dir = read_directory_location(bytes, *p);
    const auto refuse = [&](std::uint64_t offset, std::string_view what) {
        note_refusal(refusals, "ZIP", offset, what);
        return std::nullopt;
    };
    if (!dir) return refuse(*p, "ZIP64 end records cut off");
    if (dir->end < dir->size) return refuse(*p, "central directory larger than what precedes it");
    if (dir->count == 0) return refuse(*p, "no entries");

    // The directory lies right before the end records, whatever its offset
    // field says; a stub in front shows as the difference.
    const std::uint64_t c = dir->end - dir->size;
    const std::uint64_t shift = c - std::min(dir->offset, c);
    std::optional<std::vector<ZipEntry>> entries = read_entries(bytes, c, dir->count, shift);
    if (!entries) return refuse(c, "central directory record cut off");

    std::vector<std::string> names;
    names.reserve(entries->size());
    for (const ZipEntry& e : *entries) names.push_back(e.name);
    const bool stub_is_executable = starts_with_mz(bytes);
    FormatInfo info = new_format_info(FileKind::Zip, package_description(names, ext, stub_is_executable));

    sort_by_offset(*entries);
    const std::uint64_t first = entries->empty() ? c : entries->front().offset;
    if (const std::uint64_t stub_end = std::min(c, first); stub_end > 0) {
        info.regions.push_back(
            new_region_span("prefix stub", stub_is_executable ? RegionKind::Code : RegionKind::Header, 0, stub_end));
    }
    for (std::size_t i = 0; i < entries->size(); ++i) {
        const ZipEntry& entry = (*entries)[i];
        const std::uint64_t next = i + 1 < entries->size() ? (*entries)[i + 1].offset : c;
        const std::uint64_t end = std::min(next, c);
        if (end <= entry.offset) continue;
        info.regions.push_back(new_region_span(entry.name.empty() ? "entry" : entry.name, entry_kind(entry),
                                               entry.offset, end - entry.offset));
    }
    info.regions.push_back(new_region_span("central directory", RegionKind::Header, c, bytes.size() - c));
    return info;
}

}  // namespace quorbel::analysis
