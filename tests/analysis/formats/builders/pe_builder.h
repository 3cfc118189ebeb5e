#pragma once
// Builds small PE images from compact descriptions, so a test states the
// headers, sections and tables it cares about and asserts exact outcomes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quorbel::analysis::test {

using ByteVector = std::vector<std::uint8_t>;

inline void put16(ByteVector& b, std::size_t at, std::uint32_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put32(ByteVector& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}
inline void put64(ByteVector& b, std::size_t at, std::uint64_t v) {
    put32(b, at, static_cast<std::uint32_t>(v));
    put32(b, at + 4, static_cast<std::uint32_t>(v >> 32));
}
inline void put_text(ByteVector& b, std::size_t at, std::string_view text) {
    if (b.size() < at + text.size()) b.resize(at + text.size());
    std::copy(text.begin(), text.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

struct PeSectionSpec {
    std::string name;  // at most 8 bytes are written
    std::uint32_t virtual_address = 0x1000;
    std::uint32_t raw_offset = 0;                // 0 with data: placed at the next 512-byte boundary
    std::optional<std::uint32_t> raw_size;       // default: the data's size
    std::uint32_t characteristics = 0x40000040;  // initialised, readable data
    ByteVector data;
};

struct PeBuilder {
    bool pe32_plus = false;
    std::uint16_t machine = 0x014c;
    std::uint16_t characteristics = 0x0102;
    std::uint16_t subsystem = 3;
    std::uint32_t entry_point = 0;
    std::uint32_t size_of_headers = 0x400;
    std::uint32_t pe_offset = 0x80;
    std::optional<std::uint16_t> number_of_sections;       // default: sections.size()
    std::optional<std::uint16_t> size_of_optional_header;  // default: with all 16 directories
    std::uint32_t directory_count = 16;
    std::array<std::pair<std::uint32_t, std::uint32_t>, 16> directories{};
    std::vector<PeSectionSpec> sections;
    ByteVector trailer;                 // appended after the last section's data
    std::optional<std::size_t> cut_at;  // the image is truncated to this length

    std::size_t section_table() const {
        const std::uint16_t full = pe32_plus ? 240 : 224;
        return pe_offset + 24 + size_of_optional_header.value_or(full);
    }

    ByteVector build() const {
        ByteVector b(std::max<std::size_t>(section_table() + 40 * sections.size(), 64));
        put_text(b, 0, "MZ");
        put32(b, 60, pe_offset);
        const std::size_t e = pe_offset;
        put_text(b, e, std::string_view("PE\0\0", 4));
        put16(b, e + 4, machine);
        put16(b, e + 6, number_of_sections.value_or(static_cast<std::uint16_t>(sections.size())));
        put16(b, e + 20, static_cast<std::uint32_t>(section_table() - e - 24));
        put16(b, e + 22, characteristics);
        put16(b, e + 24, pe32_plus ? 0x20b : 0x10b);
        put32(b, e + 40, entry_point);
        put32(b, e + 84, size_of_headers);
        put16(b, e + 92, subsystem);
        const std::size_t dirs = e + (pe32_plus ? 136 : 120);
        put32(b, dirs - 4, directory_count);
        for (std::size_t n = 0; n < directories.size(); ++n) {
            put32(b, dirs + 8 * n, directories[n].first);
            put32(b, dirs + 8 * n + 4, directories[n].second);
        }
        b.resize(std::max<std::size_t>(b.size(), size_of_headers));

        std::size_t next = std::max<std::size_t>(b.size(), 0x200);
        for (std::size_t i = 0; i < sections.size(); ++i) {
            const PeSectionSpec& s = sections[i];
            std::uint32_t raw = s.raw_offset;
            if (raw == 0 && !s.data.empty()) raw = static_cast<std::uint32_t>((next + 0x1FF) / 0x200 * 0x200);
            const auto raw_size = s.raw_size.value_or(static_cast<std::uint32_t>(s.data.size()));
            const std::size_t h = section_table() + 40 * i;
            put_text(b, h, s.name.substr(0, 8));
            put32(b, h + 8, static_cast<std::uint32_t>(s.data.size()));
            put32(b, h + 12, s.virtual_address);
            put32(b, h + 16, raw_size);
            put32(b, h + 20, raw);
            put32(b, h + 36, s.characteristics);
            if (!s.data.empty()) {
                if (b.size() < raw + s.data.size()) b.resize(raw + s.data.size());
                std::copy(s.data.begin(), s.data.end(), b.begin() + raw);
                next = raw + s.data.size();
            }
        }
        b.insert(b.end(), trailer.begin(), trailer.end());
        if (cut_at) b.resize(*cut_at);
        return b;
    }
};

// One imported function: by name, or by ordinal.
using ImportedFunction = std::variant<std::string, std::uint16_t>;

struct ImportedDll {
    std::string name;
    std::vector<ImportedFunction> functions;
};

struct ImportTable {
    ByteVector data;         // section contents, placed at the given RVA
    std::uint32_t rva = 0;   // of the descriptor table (the section's start)
    std::uint32_t size = 0;  // of the descriptor table with its terminator
};

// Descriptors, then per DLL a lookup table and an address table, then the
// hint/name entries and DLL names. Without a lookup table the descriptors
// name only the address table, as bound images do.
inline ImportTable import_table(std::uint32_t va, const std::vector<ImportedDll>& dlls, bool pe32_plus,
                                bool lookup_table = true) {
    const std::size_t width = pe32_plus ? 8 : 4;
    ByteVector b((dlls.size() + 1) * 20);
    for (std::size_t d = 0; d < dlls.size(); ++d) {
        const std::vector<ImportedFunction>& fs = dlls[d].functions;
        const std::size_t ilt = b.size();
        const std::size_t iat = ilt + (fs.size() + 1) * width;
        b.resize(iat + (fs.size() + 1) * width);
        for (std::size_t f = 0; f < fs.size(); ++f) {
            std::uint64_t thunk = 0;
            if (const auto* ordinal = std::get_if<std::uint16_t>(&fs[f])) {
                thunk = *ordinal | (pe32_plus ? 0x8000000000000000ull : 0x80000000ull);
            } else {
                thunk = va + b.size();
                const std::string& name = std::get<std::string>(fs[f]);
                put16(b, b.size(), 0);  // hint
                put_text(b, b.size(), name);
                b.push_back(0);
                if (b.size() % 2) b.push_back(0);
            }
            for (std::size_t at : {ilt, iat}) {
                if (pe32_plus) put64(b, at + f * width, thunk);
                else put32(b, at + f * width, static_cast<std::uint32_t>(thunk));
            }
        }
        const auto name_rva = static_cast<std::uint32_t>(va + b.size());
        put_text(b, b.size(), dlls[d].name);
        b.push_back(0);
        put32(b, d * 20, lookup_table ? static_cast<std::uint32_t>(va + ilt) : 0);
        put32(b, d * 20 + 12, name_rva);
        put32(b, d * 20 + 16, static_cast<std::uint32_t>(va + iat));
    }
    return ImportTable{b, va, static_cast<std::uint32_t>((dlls.size() + 1) * 20)};
}

// An export directory followed by its address table.
inline ByteVector export_table(std::uint32_t va, const std::vector<std::uint32_t>& addresses) {
    ByteVector b(40);
    put32(b, 20, static_cast<std::uint32_t>(addresses.size()));
    put32(b, 28, va + 40);
    for (std::size_t i = 0; i < addresses.size(); ++i) put32(b, 40 + 4 * i, addresses[i]);
    return b;
}

inline ByteVector utf16(std::u16string_view text) {
    ByteVector b;
    for (char16_t c : text) {
        b.push_back(static_cast<std::uint8_t>(c));
        b.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return b;
}

// One string-table entry of a version resource: header, terminated key,
// padding to 4 bytes, terminated value, padding to 4 bytes.
inline ByteVector version_entry(std::u16string_view key, std::u16string_view value, std::uint16_t type = 1) {
    ByteVector b(6);
    const ByteVector k = utf16(key);
    b.insert(b.end(), k.begin(), k.end());
    b.insert(b.end(), {0, 0});
    b.resize((b.size() + 3) / 4 * 4);
    const ByteVector v = utf16(value);
    b.insert(b.end(), v.begin(), v.end());
    b.insert(b.end(), {0, 0});
    b.resize((b.size() + 3) / 4 * 4);
    put16(b, 0, static_cast<std::uint32_t>(b.size()));
    put16(b, 2, static_cast<std::uint32_t>(value.size() + 1));
    put16(b, 4, type);
    return b;
}

// Entries after a stand-in for the resource directory and version header.
inline ByteVector version_resource(const std::vector<std::pair<std::u16string, std::u16string>>& strings) {
    ByteVector b(32, 0xEE);
    for (const auto& [key, value] : strings) {
        const ByteVector entry = version_entry(key, value);
        b.insert(b.end(), entry.begin(), entry.end());
    }
    return b;
}

}  // namespace quorbel::analysis::test
