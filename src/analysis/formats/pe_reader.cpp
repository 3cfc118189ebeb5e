// The PE reader: regions from the headers and sections, the overlay and
// signature after them, the description and processor, entry and
// import-directory offsets, imported libraries and version texts.
#include <algorithm>
#include <string>

#include "analysis/formats/pe_constants.h"
#include "analysis/formats/pe_headers.h"
#include "analysis/formats/pe_imports.h"
#include "analysis/formats/readers.h"
#include "analysis/formats/version_resource.h"
#include "common/unicode.h"
#include "common/utf8.h"

namespace quorbel::analysis {

namespace {

// Product names longer than this are likely sentences; a short product name
// reads better in titles.
constexpr std::size_t max_description_as_product = 48;

// Only a section named .rsrc without code is Resources, and that is the
// range searched for version texts.
RegionKind section_kind(const PeSection& section) {
    // Either bit of the mask is enough. The test comes before the names, so an executable .rsrc
    // section is Code and is not searched for version texts.
    if ((section.characteristics & pe::section_code_or_execute) != 0) return RegionKind::Code;
    const std::string name = to_lower(section.name);
    if (name == ".reloc") return RegionKind::Relocations;
    if (name == ".rsrc") return RegionKind::Resources;
    // A name starting with "/" is a COFF reference to the string table for a name longer than 8
    // bytes; it is classed as debug data without looking the name up.
    if (name.starts_with(".debug") || name.starts_with("/")) return RegionKind::Debug;
    if ((section.characteristics & pe::section_writable) != 0) return RegionKind::Data;
    return RegionKind::ReadOnlyData;
}

std::string_view architecture_name(std::uint16_t machine) {
    switch (machine) {
        case pe::machine_i386: return "x86";
        case pe::machine_arm:
        case pe::machine_armnt:
        case pe::machine_thumb: return "ARM";
        case pe::machine_ia64: return "IA-64";
        case pe::machine_ebc: return "EFI byte code";
        case pe::machine_riscv64: return "RISC-V 64";
        case pe::machine_amd64: return "x86-64";
        case pe::machine_arm64ec: return "ARM64EC";
        case pe::machine_arm64: return "ARM64";
        default: return "unknown CPU";
    }
}

std::string_view kind_text(const PeHeaders& h, std::string_view ext) {
    // The DLL flag outranks the subsystem, and the extension matters only under it: a .sys file
    // without the flag and with the native subsystem is a "native image", not a "driver".
    if ((h.characteristics & pe::file_dll) != 0) {
        if (ext == "sys") return "driver";
        if (ext == "ocx") return "ActiveX control";
        if (ext == "cpl") return "Control Panel item";
        return "DLL";
    }
    switch (h.subsystem) {
        case pe::subsystem_native: return "native image";
        case pe::subsystem_gui: return "GUI application";
        case pe::subsystem_console: return "console application";
        default: break;
    }
    if (h.subsystem >= pe::subsystem_efi_first && h.subsystem <= pe::subsystem_efi_last) {
        return "EFI image";
    }
    return "executable";
}

std::string describe(Bytes bytes, const PeHeaders& h, std::string_view ext, std::uint64_t overlay_total) {
    const std::string_view form = h.pe32_plus ? "PE32+" : "PE32";
    std::string text;
    const auto clr = read_data_directory(bytes, h, pe::directory_clr_runtime);
    if (clr && clr->first != 0 && clr->second != 0) {
        const bool dll = (h.characteristics & pe::file_dll) != 0;
        text = std::string(".NET ") + (dll ? "library" : "application") + " (" + std::string(form) + ")";
    } else {
        text = std::string(form) + " " + std::string(kind_text(h, ext));
    }
    // Floor of 2/5 of the length, without overflowing for any length.
    const std::uint64_t length = bytes.size();
    const std::uint64_t two_fifths = length / 5 * 2 + (length % 5) * 2 / 5;
    if (overlay_total > two_fifths) text += " + payload";
    return text;
}

// Regions after the last section's data: the certificate table, whose
// directory entry holds a file offset, is split out of the overlay.
std::uint64_t add_trailing_regions(Bytes bytes, const PeHeaders& h, std::uint64_t end,
                                   std::vector<RegionSpan>& regions) {
    const std::uint64_t length = bytes.size();
    if (end >= length) return 0;
    const auto cert = read_data_directory(bytes, h, pe::directory_certificate);
    if (cert && cert->second != 0 && end <= cert->first && cert->first < length) {
        const std::uint64_t c = cert->first;
        const std::uint64_t c_end = c + cert->second;
        std::uint64_t total = 0;
        if (c > end) {
            regions.push_back(new_region_span("overlay", RegionKind::Overlay, end, c - end));
            total += c - end;
        }
        regions.push_back(
            new_region_span("Authenticode signature", RegionKind::Signature, c, std::min(length, c_end) - c));
        if (c_end < length) {
            regions.push_back(new_region_span("overlay", RegionKind::Overlay, c_end, length - c_end));
            total += length - c_end;
        }
        return total;
    }
    regions.push_back(new_region_span("overlay", RegionKind::Overlay, end, length - end));
    return length - end;
}

std::size_t count_code_points(std::string_view text) { return decode_code_points(text).size(); }

void read_version_texts(Bytes resource, FormatInfo& info) {
    const std::optional<std::string> description = find_version_string(resource, "FileDescription");
    std::optional<std::string> product_name = find_version_string(resource, "ProductName");
    info.company = find_version_string(resource, "CompanyName");
    info.version = version_or_file_version(find_version_string(resource, "ProductVersion"), resource);
    if (!description) {
        info.product = std::move(product_name);
    } else if (count_code_points(*description) <= max_description_as_product) {
        info.product = description;
    } else if (product_name) {
        info.product = std::move(product_name);
    } else {
        info.product = first_characters(*description, max_description_as_product);
    }
}

}  // namespace

std::optional<FormatInfo> describe_pe(Bytes bytes, std::string_view ext, Refusals* refusals) {
    const std::optional<PeImage> image = read_pe_image(bytes, refusals);
    if (!image) return std::nullopt;
    const PeHeaders& h = image->headers;
    const std::uint64_t length = bytes.size();

    FormatInfo info = new_format_info(FileKind::Pe, "");
    const std::optional<std::uint32_t> first = first_section_offset(image->sections);
    const std::uint64_t header_end = first ? std::min(*first, h.size_of_headers) : h.size_of_headers;
    const std::uint64_t header_size = std::min(length, std::max(pe::dos_header_size, header_end));
    info.regions.push_back(new_region_span("headers", RegionKind::Header, 0, header_size));
    std::uint64_t end = header_size;

    std::optional<Bytes> resource;  // the last resource section wins
    for (const PeSection& s : image->sections) {
        if (s.raw_size == 0 || s.raw_offset == 0 || s.raw_offset >= length) continue;
        const std::uint64_t size = std::min<std::uint64_t>(s.raw_size, length - s.raw_offset);
        const RegionKind kind = section_kind(s);
        if (kind == RegionKind::Resources) resource = slice(bytes, s.raw_offset, size);
        const std::string name = s.name.empty() ? "section " + std::to_string(info.regions.size()) : s.name;
        info.regions.push_back(new_region_span(name, kind, s.raw_offset, size));
        end = std::max(end, s.raw_offset + size);
    }
    const std::uint64_t overlay_total = add_trailing_regions(bytes, h, end, info.regions);

    info.description = describe(bytes, h, ext, overlay_total);
    info.architecture = std::string(architecture_name(h.machine));
    if (h.entry_point != 0) {
        info.entry_offset = rva_to_offset(image->sections, h.size_of_headers, h.entry_point);
    }
    const auto imports = read_data_directory(bytes, h, pe::directory_import);
    if (imports && imports->second != 0) {
        info.import_table_offset = rva_to_offset(image->sections, h.size_of_headers, imports->first);
    }
    if (std::optional<PeImportSummary> summary =
            summarize_pe_imports(bytes, info.import_table_offset.value_or(0), refusals)) {
        info.libraries = std::move(summary->libraries);
        info.export_count = summary->export_count;
    }
    if (resource) read_version_texts(*resource, info);
    return info;
}

}  // namespace quorbel::analysis
