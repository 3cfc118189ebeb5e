#include "analysis/formats/pe_headers.h"

#include <algorithm>

#include "analysis/formats/pe_constants.h"
#include "common/utf8.h"

namespace quorbel::analysis {

namespace {

// The first 8 bytes of a section header, with the padding NULs at the end
// dropped; NULs inside the name are kept.
std::string section_name(Bytes name) {
    std::string text = decode_utf8_lossy(name);
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

}  // namespace

bool has_pe_signature(Bytes bytes) {
    if (bytes.size() < pe::dos_header_size || read_u16le(bytes, 0) != pe::dos_magic) return false;
    const std::optional<std::uint32_t> e = read_u32le(bytes, pe::pe_offset_field);
    // The 24 bytes asked for are the signature and the 20-byte file header: with e = 128 the input
    // must reach 152. The optional header is not required here.
    return e && in_bounds(bytes, *e, pe::optional_header_at) && read_u32le(bytes, *e) == pe::pe_magic;
}

std::optional<PeImage> read_pe_image(Bytes bytes, Refusals* refusals) {
    if (!has_pe_signature(bytes)) {
        if (read_u16le(bytes, 0) == pe::dos_magic)
            note_refusal(refusals, "PE", pe::pe_offset_field, "no PE signature where the DOS header points");
        return std::nullopt;
    }
    PeImage image;
    PeHeaders& h = image.headers;
    ByteReader file_header(bytes);
    const std::uint64_t e = file_header.seek(pe::pe_offset_field).u32();
    h.pe_offset = e;
    // The signature test put the whole file header inside the input.
    h.machine = file_header.seek(e + pe::machine_at).u16();
    h.number_of_sections = file_header.seek(e + pe::number_of_sections_at).u16();
    h.size_of_optional_header = file_header.seek(e + pe::size_of_optional_header_at).u16();
    h.characteristics = file_header.seek(e + pe::characteristics_at).u16();
    if (!file_header.ok()) return std::nullopt;

    h.pe32_plus = read_u16le(bytes, e + pe::optional_header_at) == pe::pe32_plus_magic;
    h.entry_point = read_u32le(bytes, e + pe::entry_point_at).value_or(0);
    h.size_of_headers = read_u32le(bytes, e + pe::size_of_headers_at).value_or(pe::default_size_of_headers);
    h.subsystem = read_u16le(bytes, e + pe::subsystem_at).value_or(0);
    const std::uint64_t count_at = e + (h.pe32_plus ? pe::directory_count_at_pe32_plus : pe::directory_count_at_pe32);
    h.directory_count = std::min(read_u32le(bytes, count_at).value_or(0), pe::max_directories);
    h.directory_table = e + (h.pe32_plus ? pe::directory_table_at_pe32_plus : pe::directory_table_at_pe32);
    h.optional_header_end = e + pe::optional_header_at + h.size_of_optional_header;

    const std::uint16_t count = std::min(h.number_of_sections, pe::max_sections);
    image.sections.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint64_t at = h.optional_header_end + i * pe::section_header_size;
        const std::optional<Bytes> name = slice(bytes, at, pe::section_name_size);
        if (!name) break;  // a table cut off inside a name keeps what came before
        // The characteristics end the header: once read, all of it is inside.
        ByteReader r(bytes);
        PeSection s;
        s.name = section_name(*name);
        s.virtual_size = r.seek(at + pe::section_virtual_size_at).u32();
        s.virtual_address = r.seek(at + pe::section_virtual_address_at).u32();
        s.raw_size = r.seek(at + pe::section_raw_size_at).u32();
        s.raw_offset = r.seek(at + pe::section_raw_offset_at).u32();
        s.characteristics = r.seek(at + pe::section_characteristics_at).u32();
        if (!r.ok()) {
            note_refusal(refusals, "PE", at, "section header cut off");
            return std::nullopt;
        }
        image.sections.push_back(std::move(s));
    }
    return image;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> read_data_directory(Bytes bytes, const PeHeaders& headers,
                                                                           std::uint32_t n) {
    if (n >= headers.directory_count) return std::nullopt;
    const std::uint64_t at = headers.directory_table + n * pe::directory_entry_size;
    if (at + pe::directory_entry_size > headers.optional_header_end) return std::nullopt;
    const std::optional<std::uint32_t> rva = read_u32le(bytes, at);
    const std::optional<std::uint32_t> size = read_u32le(bytes, at + 4);
    if (!rva || !size) return std::nullopt;
    return std::pair{*rva, *size};
}

std::optional<std::uint64_t> rva_to_offset(const std::vector<PeSection>& sections, std::uint32_t size_of_headers,
                                           std::uint32_t rva) {
    for (const PeSection& s : sections) {
        if (s.raw_size == 0) continue;
        if (s.virtual_address <= rva && std::uint64_t{rva} < std::uint64_t{s.virtual_address} + s.raw_size) {
            return std::uint64_t{rva} - s.virtual_address + s.raw_offset;
        }
    }
    if (rva < size_of_headers) return rva;
    return std::nullopt;
}

std::optional<std::uint32_t> first_section_offset(const std::vector<PeSection>& sections) {
    std::optional<std::uint32_t> first;
    for (const PeSection& s : sections) {
        // A zero offset would put the first section at the start of the headers and leave them no
        // room.
        if (s.raw_size == 0 || s.raw_offset == 0) continue;
        if (!first || s.raw_offset < *first) first = s.raw_offset;
    }
    return first;
}

}  // namespace quorbel::analysis
