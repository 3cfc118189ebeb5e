/*
 * Names the ELF field values that the reader compares against, and gives the record sizes for both
 * file classes as two Layout values, so that one walk can serve 32-bit and 64-bit files.
 */
#pragma once
// ELF numbers and record sizes, kept apart from the code that walks them.
#include <cstdint>

namespace quorbel::analysis::elf {

// The same bytes as elf_magic in describe_file.cpp, so the two must agree.
inline constexpr std::uint8_t MAGIC[4] = {0x7F, 'E', 'L', 'F'};

// e_ident bytes.
inline constexpr std::uint64_t EI_CLASS = 4;
inline constexpr std::uint64_t EI_DATA = 5;
inline constexpr std::uint8_t ELFCLASS32 = 1;
inline constexpr std::uint8_t ELFCLASS64 = 2;
// Least significant byte first; ELFDATA2MSB is the opposite order. This governs the multi-byte
// fields after e_ident.
inline constexpr std::uint8_t ELFDATA2LSB = 1;
inline constexpr std::uint8_t ELFDATA2MSB = 2;

// e_type.
inline constexpr std::uint16_t ET_REL = 1;
inline constexpr std::uint16_t ET_EXEC = 2;
inline constexpr std::uint16_t ET_DYN = 3;
inline constexpr std::uint16_t ET_CORE = 4;

// e_machine.
inline constexpr std::uint16_t EM_386 = 3;
inline constexpr std::uint16_t EM_MIPS = 8;
inline constexpr std::uint16_t EM_PPC = 20;
inline constexpr std::uint16_t EM_PPC64 = 21;
inline constexpr std::uint16_t EM_S390 = 22;
inline constexpr std::uint16_t EM_ARM = 40;
inline constexpr std::uint16_t EM_X86_64 = 62;
inline constexpr std::uint16_t EM_AARCH64 = 183;
inline constexpr std::uint16_t EM_RISCV = 243;
inline constexpr std::uint16_t EM_LOONGARCH = 258;

// Special section indices and counts.
inline constexpr std::uint16_t SHN_UNDEF = 0;
// An escape value: the real section-name table index is then in sh_link of section header 0.
inline constexpr std::uint16_t SHN_XINDEX = 0xFFFF;
// Likewise, the real program header count is then in sh_info of section header 0.
inline constexpr std::uint16_t PN_XNUM = 0xFFFF;

// sh_type.
inline constexpr std::uint32_t SHT_DYNAMIC = 6;
inline constexpr std::uint32_t SHT_NOBITS = 8;
inline constexpr std::uint32_t SHT_DYNSYM = 11;

// sh_flags.
inline constexpr std::uint64_t SHF_WRITE = 0x1;
inline constexpr std::uint64_t SHF_ALLOC = 0x2;
inline constexpr std::uint64_t SHF_EXECINSTR = 0x4;

// p_type and p_flags.
inline constexpr std::uint32_t PT_LOAD = 1;
inline constexpr std::uint32_t PT_DYNAMIC = 2;
inline constexpr std::uint32_t PT_INTERP = 3;
inline constexpr std::uint32_t PF_X = 0x1;
inline constexpr std::uint32_t PF_W = 0x2;

// d_tag.
inline constexpr std::uint64_t DT_NULL = 0;
// The value is an offset into the dynamic string table, not an address.
inline constexpr std::uint64_t DT_NEEDED = 1;
inline constexpr std::uint64_t DT_HASH = 4;
// DT_STRTAB and DT_SYMTAB hold virtual addresses, which must be mapped through a PT_LOAD segment
// to reach file bytes.
inline constexpr std::uint64_t DT_STRTAB = 5;
inline constexpr std::uint64_t DT_SYMTAB = 6;
inline constexpr std::uint64_t DT_STRSZ = 10;
// Neither DT_SYMTAB nor this table states the number of symbols directly, whereas DT_HASH does.
inline constexpr std::uint64_t DT_GNU_HASH = 0x6FFFFEF5;

// st_info symbol types.
inline constexpr std::uint8_t STT_FUNC = 2;

// Record sizes by class.
struct Layout {
    std::uint64_t header;
    std::uint64_t program_header;
    std::uint64_t section_header;
    std::uint64_t symbol;
    std::uint64_t dynamic_entry;
    std::uint64_t word;  // an address or offset field
};
// Values follow the field order of Layout. A dynamic entry is a tag and a value, hence two words:
// 8 bytes here and 16 in LAYOUT64.
inline constexpr Layout LAYOUT32{52, 32, 40, 16, 8, 4};
inline constexpr Layout LAYOUT64{64, 56, 64, 24, 16, 8};

}  // namespace quorbel::analysis::elf
