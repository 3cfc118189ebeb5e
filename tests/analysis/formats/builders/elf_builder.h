/*
 * Turns fields that a test fills in into the bytes of one ELF image, in either word size and byte
 * order. The build step lays out header space, section data, program headers and section headers
 * in that order, and fills the header last because it needs the final table positions. Helpers
 * encode table contents under the current word size and byte order, so both must be set before a
 * helper's result is stored in a section. Inconsistent values go into the image unchecked.
 */
#pragma once
// Writes small ELF files from a compact description, so a test can state a
// malformed table (a chosen e_phoff, a cut-off dynamic segment) in a line.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorbel::test {

class ElfBuilder {
public:
    struct Section {
        std::string name{};
        std::uint32_t type = 1;  // PROGBITS
        std::uint64_t flags = 0;
        std::uint64_t addr = 0;
        std::vector<std::uint8_t> data{};
        std::uint32_t link = 0;
        std::uint32_t info = 0;
        std::uint64_t entsize = 0;
        // A given offset goes into the section header only: build then writes none of the
        // section's data, though the data's length still serves as the default size.
        std::optional<std::uint64_t> offset{};  // placed after the header when absent
        std::optional<std::uint64_t> size{};    // the data's size when absent
    };
    struct Segment {
        std::uint32_t type = 1;  // LOAD
        std::uint32_t flags = 0;
        // Counts the null section, so 1 means sections[0]. When set, it replaces the offset, vaddr
        // and filesz below.
        std::optional<std::size_t> section{};  // covers this section's data and address
        std::uint64_t offset = 0;
        std::uint64_t vaddr = 0;
        std::uint64_t filesz = 0;
    };

    bool is_64 = true;
    bool big_endian = false;
    std::uint16_t type = 3;
    std::uint16_t machine = 62;
    std::uint64_t entry = 0;
    std::vector<Section> sections;  // index 0 (the null section) is added by build
    std::vector<Segment> segments;
    bool name_table = true;  // appends .shstrtab and points e_shstrndx at it
    // These replace header fields only. The tables are still written in full at their real
    // positions, so a wrong phoff or shnum misdescribes an otherwise intact layout.
    std::optional<std::uint64_t> phoff, shoff, phentsize, shentsize, phnum, shnum, shstrndx;
    Section null_section{};  // section 0, for extended numbering

    std::uint64_t word_size() const { return is_64 ? 8 : 4; }

    // A little string table: add returns the offset of the text.
    struct Strings {
        // Starts with one zero byte so that offset 0 reads as the empty name.
        std::vector<std::uint8_t> bytes{0};
        // Adding ".text" to a new table returns 1 and the next text gets 7 (five letters and a
        // terminator). Equal texts are not merged.
        std::uint32_t add(const std::string& s) {
            const auto at = static_cast<std::uint32_t>(bytes.size());
            bytes.insert(bytes.end(), s.begin(), s.end());
            bytes.push_back(0);
            return at;
        }
    };

    // Keeps the low size bytes of value, at most 8. For 0x1234 in 4 bytes, little-endian gives 34
    // 12 00 00 and big-endian 00 00 12 34.
    void put(std::vector<std::uint8_t>& out, std::uint64_t value, std::uint64_t size) const {
        for (std::uint64_t i = 0; i < size; ++i) {
            const std::uint64_t shift = 8 * (big_endian ? size - 1 - i : i);
            out.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
    // Overwrites and never grows out, so at + size must not exceed out.size().
    void put_at(std::vector<std::uint8_t>& out, std::uint64_t at, std::uint64_t value, std::uint64_t size) const {
        std::vector<std::uint8_t> tmp;
        put(tmp, value, size);
        for (std::uint64_t i = 0; i < size; ++i) out[at + i] = tmp[i];
    }

    // No terminating entry is added; a caller that wants one passes a {0, 0} pair last.
    std::vector<std::uint8_t> dynamic(const std::vector<std::pair<std::uint64_t, std::uint64_t>>& tags) const {
        std::vector<std::uint8_t> out;
        for (auto [tag, value] : tags) {
            put(out, tag, word_size());
            put(out, value, word_size());
        }
        return out;
    }

    struct Symbol {
        std::uint32_t name = 0;
        std::uint8_t info = 0;
        std::uint16_t shndx = 0;
    };
    // The field order differs by class: 24 bytes per symbol in 64-bit files, 16 in 32-bit ones.
    // Value and size are always zero, and the leading null symbol is the caller's to supply.
    std::vector<std::uint8_t> symbols(const std::vector<Symbol>& syms) const {
        std::vector<std::uint8_t> out;
        for (const Symbol& s : syms) {
            put(out, s.name, 4);
            if (is_64) {
                put(out, s.info, 1);
                put(out, 0, 1);
                put(out, s.shndx, 2);
                put(out, 0, 8);
                put(out, 0, 8);
            } else {
                put(out, 0, 4);
                put(out, 0, 4);
                put(out, s.info, 1);
                put(out, 0, 1);
                put(out, s.shndx, 2);
            }
        }
        return out;
    }

    std::vector<std::uint8_t> build() const {
        const std::uint64_t w = word_size();
        const std::uint64_t ehsize = is_64 ? 64 : 52;
        const std::uint64_t phsize = is_64 ? 56 : 32;
        const std::uint64_t shsize = is_64 ? 64 : 40;

        std::vector<Section> all;
        all.push_back(null_section);
        all.insert(all.end(), sections.begin(), sections.end());
        Strings names;
        std::vector<std::uint32_t> name_at;
        // The table must join the list before names are collected, so that its own name is
        // included; its data can be set only after the loop, once every name is in.
        if (name_table) all.push_back(Section{.name = ".shstrtab", .type = 3});
        for (const Section& s : all) name_at.push_back(s.name.empty() ? 0 : names.add(s.name));
        if (name_table) all.back().data = names.bytes;

        std::vector<std::uint8_t> out(ehsize, 0);
        std::vector<std::uint64_t> placed;
        for (const Section& s : all) {
            while (out.size() % 8) out.push_back(0);
            // An empty section without a given offset, such as the default null section, gets 0.
            // With a 64-byte header, a first section holding 16 bytes lands at 64 and the next
            // non-empty one at 80.
            placed.push_back(s.data.empty() && !s.offset ? 0 : s.offset.value_or(out.size()));
            if (!s.offset) out.insert(out.end(), s.data.begin(), s.data.end());
        }
        while (out.size() % 8) out.push_back(0);
        const std::uint64_t ph_at = out.size();
        for (const Segment& p : segments) {
            std::uint64_t offset = p.offset, vaddr = p.vaddr, filesz = p.filesz;
            if (p.section) {
                // The index is not checked and must be below all.size().
                const Section& s = all[*p.section];
                offset = placed[*p.section];
                vaddr = s.addr;
                filesz = s.size.value_or(s.data.size());
            }
            put(out, p.type, 4);
            // The flags word sits right after the type in 64-bit headers but near the end in
            // 32-bit ones, hence the two conditional writes.
            if (is_64) put(out, p.flags, 4);
            put(out, offset, w);
            put(out, vaddr, w);
            put(out, vaddr, w);
            put(out, filesz, w);
            put(out, filesz, w);
            if (!is_64) put(out, p.flags, 4);
            put(out, 8, w);
        }
        const std::uint64_t sh_at = out.size();
        for (std::size_t i = 0; i < all.size(); ++i) {
            const Section& s = all[i];
            put(out, name_at[i], 4);
            put(out, s.type, 4);
            put(out, s.flags, w);
            put(out, s.addr, w);
            put(out, placed[i], w);
            put(out, s.size.value_or(s.data.size()), w);
            put(out, s.link, 4);
            put(out, s.info, 4);
            put(out, 1, w);
            put(out, s.entsize, w);
        }

        const auto cls = static_cast<std::uint8_t>(is_64 ? 2 : 1);
        const auto data = static_cast<std::uint8_t>(big_endian ? 2 : 1);
        const std::uint8_t ident[8] = {0x7F, 'E', 'L', 'F', cls, data, 1, 0};
        // Fills bytes 0 to 7; bytes 8 to 15 keep the zeros that out began with.
        std::copy(std::begin(ident), std::end(ident), out.begin());
        std::vector<std::uint8_t> h;
        put(h, type, 2);
        put(h, machine, 2);
        put(h, 1, 4);
        put(h, entry, w);
        put(h, phoff.value_or(segments.empty() ? 0 : ph_at), w);
        put(h, shoff.value_or(sh_at), w);
        put(h, 0, 4);
        put(h, ehsize, 2);
        put(h, phentsize.value_or(phsize), 2);
        put(h, phnum.value_or(segments.size()), 2);
        put(h, shentsize.value_or(shsize), 2);
        put(h, shnum.value_or(all.size()), 2);
        put(h, shstrndx.value_or(name_table ? all.size() - 1 : 0), 2);
        // The fields in h take 24 + 3w bytes, 48 or 36, so from byte 16 they end exactly at
        // ehsize, 64 or 52.
        std::copy(h.begin(), h.end(), out.begin() + 16);
        return out;
    }
};

}  // namespace quorbel::test
