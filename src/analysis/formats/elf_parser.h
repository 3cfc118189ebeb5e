#pragma once
// Our ELF parser. It refuses a file any of whose tables it cannot read: a
// short header, an invalid class or data byte, a program-header or
// section-header table that leaves the file, a section-name table index
// that names no section, and a dynamic segment, dynamic symbol table or
// string table that leaves the file. Everything else is read tolerantly.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "common/byte_reader.h"

namespace quorbel::analysis {

struct ElfSection {
    std::string name;  // empty when the file has no section-name table
    std::uint32_t type = 0;
    std::uint64_t flags = 0;
    std::uint64_t addr = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint32_t link = 0;
    std::uint32_t info = 0;
    std::uint64_t entsize = 0;
};

struct ElfSegment {
    std::uint32_t type = 0;
    std::uint32_t flags = 0;
    std::uint64_t offset = 0;
    std::uint64_t vaddr = 0;
    std::uint64_t filesz = 0;
};

struct ElfSymbol {
    std::uint32_t name = 0;  // offset into the symbol string table
    std::uint8_t info = 0;
    std::uint16_t shndx = 0;
};

struct ElfImage {
    bool is_64 = false;
    bool big_endian = false;
    std::uint16_t type = 0;
    std::uint16_t machine = 0;
    std::uint16_t ehsize = 0;
    std::uint64_t entry = 0;
    std::vector<ElfSection> sections;
    std::vector<ElfSegment> segments;
    bool has_interpreter = false;     // a PT_INTERP holding NUL-terminated UTF-8
    std::vector<std::string> needed;  // DT_NEEDED, in order
    std::vector<ElfSymbol> dynamic_symbols;
};

std::expected<ElfImage, std::string> parse_elf(Bytes bytes);

}  // namespace quorbel::analysis
