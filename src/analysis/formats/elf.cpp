/*
 * Describes an ELF file from the image that parse_elf produces: its type and CPU, its regions, the
 * file offset of its entry point, and its import and export counts. Regions come from the
 * sections, or from the loadable segments when no section yields one. Offsets and sizes in the
 * image are checked against the input length before they become regions.
 */
#include <algorithm>
#include <string_view>

#include "analysis/formats/elf_constants.h"
#include "analysis/formats/elf_parser.h"
#include "analysis/formats/library_counts.h"
#include "analysis/formats/readers.h"

namespace quorbel::analysis {
namespace {

using namespace elf;

std::string_view architecture_name(std::uint16_t machine) {
    switch (machine) {
        case EM_386: return "x86";
        case EM_MIPS: return "MIPS";
        case EM_PPC: return "PowerPC";
        case EM_PPC64: return "PowerPC 64";
        case EM_S390: return "s390";
        case EM_ARM: return "ARM";
        case EM_X86_64: return "x86-64";
        case EM_AARCH64: return "ARM64";
        case EM_RISCV: return "RISC-V";
        case EM_LOONGARCH: return "LoongArch";
        default: return "unknown CPU";
    }
}

std::string_view type_text(const ElfImage& image) {
    switch (image.type) {
        case ET_REL: return "object file";
        case ET_EXEC: return "executable";
        // Position-independent programs and shared libraries have the same type value, so the
        // presence of an interpreter decides.
        case ET_DYN: return image.has_interpreter ? "PIE executable" : "shared library";
        case ET_CORE: return "core dump";
        default: return "file";
    }
}

// The order of the tests matters. Relocation sections are often loaded too, so their name is
// tested before the flags, and .data is both writable and allocated, so writing is tested first. A
// section that is not loaded, such as .comment, ends as Debug.
RegionKind section_kind(const ElfSection& s) {
    const std::string_view name = s.name;
    if (s.flags & SHF_EXECINSTR) return RegionKind::Code;
    if (name.starts_with(".debug")) return RegionKind::Debug;
    if (name == ".symtab" || name == ".strtab") return RegionKind::Debug;
    if (name.starts_with(".zdebug")) return RegionKind::Debug;
    if (name.starts_with(".rel")) return RegionKind::Relocations;
    if (s.flags & SHF_WRITE) return RegionKind::Data;
    if (s.flags & SHF_ALLOC) return RegionKind::ReadOnlyData;
    return RegionKind::Debug;
}

RegionKind segment_kind(const ElfSegment& p) {
    if (p.flags & PF_X) return RegionKind::Code;
    if (p.flags & PF_W) return RegionKind::Data;
    return RegionKind::ReadOnlyData;
}

// Turns the entry address into a file offset. With a segment at address 0x401000, offset 0x1000
// and file size 0x500, entry 0x401040 gives 0x1040.
std::optional<std::uint64_t> entry_offset(const ElfImage& image) {
    if (image.entry == 0) return std::nullopt;
    for (const ElfSegment& p : image.segments) {
        if (p.type != PT_LOAD) continue;
        // The first comparison keeps the subtraction from wrapping, and comparing the difference
        // avoids an overflowing end address. Using filesz leaves out the zero-filled tail, which
        // has no bytes in the file.
        if (p.vaddr <= image.entry && image.entry - p.vaddr < p.filesz)
            return checked_add(p.offset, image.entry - p.vaddr);
    }
    return std::nullopt;
}

// Stops at the maximum instead of wrapping to 0.
void count_up(std::uint32_t& n) {
    if (n != UINT32_MAX) ++n;
}

FormatInfo describe_elf_image(const ElfImage& image, std::uint64_t length) {
    FormatInfo info = new_format_info(
        FileKind::Elf, std::string(image.is_64 ? "ELF 64-bit " : "ELF 32-bit ") + std::string(type_text(image)));
    info.architecture = architecture_name(image.machine);

    // At least 52 bytes, the size of a 32-bit header, even if ehsize says less, but no more than
    // the input holds.
    info.regions.push_back(new_region_span("ELF header", RegionKind::Header, 0,
                                           std::min<std::uint64_t>(length, std::max<std::uint64_t>(52, image.ehsize))));
    for (const ElfSection& s : image.sections) {
        // NOBITS sections occupy no file bytes. The offset test also keeps the subtraction below
        // from wrapping; with length 1000, a section at 900 of size 300 is cut to 100.
        if (s.type == SHT_NOBITS || s.size == 0 || s.offset == 0 || s.offset >= length) continue;
        info.regions.push_back(new_region_span(s.name.empty() ? "section" : s.name, section_kind(s), s.offset,
                                               std::min(s.size, length - s.offset)));
    }
    // A stripped file keeps only its segments to show its layout.
    if (info.regions.size() == 1) {
        for (const ElfSegment& p : image.segments) {
            // Offset 0 is allowed here, unlike for sections, because the first segment often
            // starts there and covers the header.
            if (p.type != PT_LOAD || p.filesz == 0 || p.offset >= length) continue;
            info.regions.push_back(
                new_region_span("LOAD segment", segment_kind(p), p.offset, std::min(p.filesz, length - p.offset)));
        }
    }

    info.entry_offset = entry_offset(image);

    std::uint32_t imports = 0;
    for (const ElfSymbol& sym : image.dynamic_symbols) {
        // The null symbol that opens the table has no name and is undefined, so it would otherwise
        // count as an import.
        if (sym.name == 0) continue;
        if (sym.shndx == SHN_UNDEF) {
            count_up(imports);
        } else if ((sym.info & 0xF) == STT_FUNC) {
            count_up(info.export_count);
        }
    }
    // A dynamic symbol does not name its library, so only the total of imports is passed on, with
    // a library count of at least 1.
    const std::uint32_t needed = static_cast<std::uint32_t>(std::min<std::size_t>(image.needed.size(), UINT32_MAX));
    info.libraries = spread_import_counts(image.needed, imports, std::max<std::uint32_t>(1, needed));
    return info;
}

}  // namespace

std::optional<FormatInfo> describe_elf(Bytes bytes, Refusals* refusals) {
    const std::expected<ElfImage, std::string> image = parse_elf(bytes);
    if (!image) {
        // The reason is noted and the empty result lets describe_file go on to its later tests.
        note_refusal(refusals, "ELF", 0, image.error());
        return std::nullopt;
    }
    return describe_elf_image(*image, bytes.size());
}

}  // namespace quorbel::analysis
