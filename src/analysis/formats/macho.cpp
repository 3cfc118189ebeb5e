/*
 * Turns a parsed Mach-O image into a FormatInfo: architecture, description, file regions, entry
 * offset, libraries and export count. describe_macho_file parses a whole input, notes the lists
 * that could not be read and then calls describe_macho with a slice offset of 0. Offsets in the
 * image are relative to its slice, so describe_macho adds slice_offset to each one it reports and
 * clips region lengths to slice_size. Libraries come from the import list when it names any,
 * otherwise from the load commands' paths with zero counts.
 */
#include "analysis/formats/macho.h"

#include <algorithm>
#include <map>

#include "analysis/formats/macho_constants.h"
#include "analysis/formats/readers.h"

namespace quorbel::analysis {
namespace {

using namespace macho;

std::string_view file_type_text(std::uint32_t filetype) {
    switch (filetype) {
        case MH_OBJECT: return "object file";
        case MH_EXECUTE: return "executable";
        case MH_DYLIB: return "dynamic library";
        case MH_DYLINKER: return "dynamic linker";
        case MH_BUNDLE: return "bundle";
        case MH_KEXT_BUNDLE: return "kernel extension";
        default: return "file";
    }
}

// The text after the last '/', or the whole path.
std::string_view short_name(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

RegionKind section_kind(const MachOSegment& seg, const MachOSection& s) {
    // Either bit of S_ATTR_CODE is enough, and it outranks the segment name, so a code section
    // inside a __DATA segment is still Code. The prefix test below also takes in names such as
    // __DATA_CONST.
    if (s.flags & S_ATTR_CODE) return RegionKind::Code;
    if (std::string_view(seg.segname).starts_with("__DATA")) return RegionKind::Data;
    const std::string_view name = s.sectname;
    if (name.find("cstring") != std::string_view::npos || name.find("ustring") != std::string_view::npos)
        return RegionKind::ReadOnlyData;
    if (seg.segname == "__DWARF") return RegionKind::Debug;
    return RegionKind::ReadOnlyData;
}

bool is_zero_fill(std::uint32_t flags) {
    const std::uint32_t type = flags & SECTION_TYPE;
    return type == S_ZEROFILL || type == S_GB_ZEROFILL || type == S_THREAD_LOCAL_ZEROFILL;
}

// Imports grouped by library file name, in order of first appearance; an
// import that names no library file joins no group. An ordered map, since
// the names come from the input and a tree's worst case stays logarithmic.
std::vector<Library> group_imports(const std::vector<MachOImport>& imports) {
    std::vector<Library> groups;
    // The keys are views into the imports' own strings, which outlive the map. The values are
    // indexes rather than pointers because groups may reallocate as it grows.
    std::map<std::string_view, std::size_t> index;
    for (const MachOImport& imp : imports) {
        if (!imp.library) continue;
        const auto [at, added] = index.try_emplace(short_name(*imp.library), groups.size());
        if (added) groups.push_back(Library{std::string(at->first), 0});
        Library& group = groups[at->second];
        // The count sticks at UINT32_MAX instead of wrapping to 0.
        if (group.functions != UINT32_MAX) ++group.functions;
    }
    return groups;
}

}  // namespace

std::string_view macho_architecture(std::uint32_t cputype) {
    switch (cputype) {
        case CPU_TYPE_X86: return "x86";
        case CPU_TYPE_X86_64: return "x86-64";
        case CPU_TYPE_ARM: return "ARM";
        case CPU_TYPE_ARM64: return "ARM64";
        case CPU_TYPE_ARM64_32: return "ARM64_32";
        case CPU_TYPE_POWERPC: return "PowerPC";
        case CPU_TYPE_POWERPC64: return "PowerPC 64";
        default: return "unknown CPU";
    }
}

std::vector<Library> macho_library_names(const std::vector<std::string>& paths) {
    std::vector<Library> out;
    for (const std::string& path : paths) {
        if (path == "self") continue;
        out.push_back(Library{std::string(short_name(path)), 0});
    }
    return out;
}

void describe_macho(FormatInfo& info, const MachOImage& image, std::uint64_t slice_offset, std::uint64_t slice_size) {
    info.architecture = macho_architecture(image.cputype);
    info.description =
        std::string(image.is_64 ? "Mach-O 64-bit " : "Mach-O 32-bit ") + std::string(file_type_text(image.filetype));

    // Widened before the addition, so a sizeofcmds near UINT32_MAX cannot wrap the sum.
    const std::uint64_t header = std::uint64_t{image.sizeofcmds} + (image.is_64 ? HEADER_64 : HEADER_32);
    info.regions.push_back(
        new_region_span("Mach-O header", RegionKind::Header, slice_offset, std::min(slice_size, header)));
    // Offsets inside the image are below slice_size exactly when
    // slice_offset + offset lies before the slice's end.
    for (const MachOSegment& seg : image.segments) {
        bool listed = false;
        for (const MachOSection& s : seg.sections) {
            // Zero-fill sections have a size in memory but no bytes in the file. The last test
            // also keeps slice_size - s.offset below from wrapping.
            if (s.offset == 0 || s.size == 0 || is_zero_fill(s.flags) || s.offset >= slice_size) continue;
            info.regions.push_back(new_region_span(seg.segname + "," + s.sectname, section_kind(seg, s),
                                                   slice_offset + s.offset, std::min(slice_size - s.offset, s.size)));
            listed = true;
        }
        // A segment is listed whole only when none of its sections was, so the same bytes are not
        // reported twice.
        if (listed || seg.filesize == 0 || seg.segname == "__PAGEZERO" || seg.fileoff >= slice_size) continue;
        info.regions.push_back(
            new_region_span(seg.segname, seg.segname == "__LINKEDIT" ? RegionKind::Debug : RegionKind::Data,
                            slice_offset + seg.fileoff, std::min(slice_size - seg.fileoff, seg.filesize)));
    }

    if (image.entry != 0) {
        for (const MachOSegment& seg : image.segments) {
            // Maps the entry address back to a file offset. With vmaddr 0x1000, fileoff 0x400,
            // entry 0x1010 and a slice at 0x4000 the result is 0x10 + 0x400 + 0x4000 = 0x4410. The
            // comparison uses filesize, since an address past the stored bytes has no place in the
            // file.
            if (seg.vmaddr <= image.entry && image.entry - seg.vmaddr < seg.filesize) {
                const std::optional<std::uint64_t> in_file = checked_add(image.entry - seg.vmaddr, seg.fileoff);
                if (in_file) info.entry_offset = checked_add(*in_file, slice_offset);
                break;
            }
        }
    }

    if (image.imports.listed()) info.libraries = group_imports(image.imports.items);
    // Also reached when the import list was read but no import names a library, as with flat
    // lookup; the load commands then supply the names.
    if (info.libraries.empty()) info.libraries = macho_library_names(image.libraries);
    if (image.exports.listed()) {
        info.export_count = static_cast<std::uint32_t>(std::min<std::size_t>(image.exports.items.size(), UINT32_MAX));
    }
}

void note_list_refusals(const MachOImage& image, std::uint64_t slice_offset, Refusals* refusals) {
    // A list the image does not offer is no refusal; only one that was offered and failed is
    // noted.
    if (image.imports.offered && !image.imports.listed())
        note_refusal(refusals, "Mach-O imports", slice_offset, image.imports.error);
    if (image.exports.offered && !image.exports.listed())
        note_refusal(refusals, "Mach-O exports", slice_offset, image.exports.error);
}

std::optional<FormatInfo> describe_macho_file(Bytes bytes, Refusals* refusals) {
    const std::expected<MachOImage, std::string> image = parse_macho(bytes);
    // Only a failed parse gives up on the file. Unreadable import or export lists are noted below
    // and the description still goes ahead.
    if (!image) {
        note_refusal(refusals, "Mach-O", 0, image.error());
        return std::nullopt;
    }
    note_list_refusals(*image, 0, refusals);
    FormatInfo info = new_format_info(FileKind::MachO, "");
    describe_macho(info, *image, 0, bytes.size());
    return info;
}

}  // namespace quorbel::analysis
