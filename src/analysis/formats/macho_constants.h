#pragma once
// Mach-O numbers and record sizes, kept apart from the code that walks them.
#include <cstdint>

namespace quorbel::analysis::macho {

// The magic read as a big-endian u32.
inline constexpr std::uint32_t MAGIC_32_BE = 0xFEEDFACE;
inline constexpr std::uint32_t MAGIC_64_BE = 0xFEEDFACF;
inline constexpr std::uint32_t MAGIC_32_LE = 0xCEFAEDFE;
inline constexpr std::uint32_t MAGIC_64_LE = 0xCFFAEDFE;
inline constexpr std::uint32_t FAT_MAGIC = 0xCAFEBABE;

inline constexpr std::uint64_t HEADER_32 = 28;
inline constexpr std::uint64_t HEADER_64 = 32;
inline constexpr std::uint64_t FAT_HEADER = 8;
inline constexpr std::uint64_t FAT_ARCH = 20;
inline constexpr std::uint32_t MAX_FAT_ARCHS = 23;

// cputype.
inline constexpr std::uint32_t CPU_ARCH_ABI64 = 0x01000000;
inline constexpr std::uint32_t CPU_TYPE_X86 = 7;
inline constexpr std::uint32_t CPU_TYPE_X86_64 = 0x01000007;
inline constexpr std::uint32_t CPU_TYPE_ARM = 12;
inline constexpr std::uint32_t CPU_TYPE_ARM64 = 0x0100000C;
inline constexpr std::uint32_t CPU_TYPE_ARM64_32 = 0x0200000C;
inline constexpr std::uint32_t CPU_TYPE_POWERPC = 18;
inline constexpr std::uint32_t CPU_TYPE_POWERPC64 = 0x01000012;

// filetype.
inline constexpr std::uint32_t MH_OBJECT = 1;
inline constexpr std::uint32_t MH_EXECUTE = 2;
inline constexpr std::uint32_t MH_DYLIB = 6;
inline constexpr std::uint32_t MH_DYLINKER = 7;
inline constexpr std::uint32_t MH_BUNDLE = 8;
inline constexpr std::uint32_t MH_KEXT_BUNDLE = 11;

// Load commands.
inline constexpr std::uint32_t LC_SEGMENT = 0x1;
inline constexpr std::uint32_t LC_UNIXTHREAD = 0x5;
inline constexpr std::uint32_t LC_LOAD_DYLIB = 0xC;
inline constexpr std::uint32_t LC_SEGMENT_64 = 0x19;
inline constexpr std::uint32_t LC_LAZY_LOAD_DYLIB = 0x20;
inline constexpr std::uint32_t LC_DYLD_INFO = 0x22;
inline constexpr std::uint32_t LC_LOAD_WEAK_DYLIB = 0x80000018;
inline constexpr std::uint32_t LC_REEXPORT_DYLIB = 0x8000001F;
inline constexpr std::uint32_t LC_DYLD_INFO_ONLY = 0x80000022;
inline constexpr std::uint32_t LC_LOAD_UPWARD_DYLIB = 0x80000023;
inline constexpr std::uint32_t LC_MAIN = 0x80000028;
inline constexpr std::uint32_t LC_DYLD_EXPORTS_TRIE = 0x80000033;
inline constexpr std::uint32_t LC_DYLD_CHAINED_FIXUPS = 0x80000034;

// Fixed parts of the load commands and records.
inline constexpr std::uint64_t LOAD_COMMAND = 8;
inline constexpr std::uint64_t SEGMENT_32 = 56;
inline constexpr std::uint64_t SEGMENT_64 = 72;
inline constexpr std::uint64_t SECTION_32 = 68;
inline constexpr std::uint64_t SECTION_64 = 80;
inline constexpr std::uint64_t DYLIB_COMMAND = 24;
inline constexpr std::uint64_t ENTRY_POINT_COMMAND = 24;
inline constexpr std::uint64_t DYLD_INFO_COMMAND = 48;
inline constexpr std::uint64_t LINKEDIT_DATA_COMMAND = 16;
inline constexpr std::uint64_t NAME_FIELD = 16;

// Section flags.
inline constexpr std::uint32_t SECTION_TYPE = 0xFF;
inline constexpr std::uint32_t S_ZEROFILL = 0x1;
inline constexpr std::uint32_t S_GB_ZEROFILL = 0xC;
inline constexpr std::uint32_t S_THREAD_LOCAL_ZEROFILL = 0x12;
inline constexpr std::uint32_t S_ATTR_CODE = 0x80000400;  // pure or some instructions

// Thread states: the flavor holding the general registers, and where the
// program counter sits in it, per CPU type.
struct ThreadPc {
    std::uint32_t cputype;
    std::uint32_t flavor;
    std::uint64_t offset;
    bool wide;  // 64-bit registers
};
inline constexpr ThreadPc THREAD_PCS[] = {
    {CPU_TYPE_X86, 1, 40, false},      // eip after eax..eflags
    {CPU_TYPE_X86_64, 4, 128, true},   // rip after rax..r15
    {CPU_TYPE_ARM, 1, 60, false},      // pc after r0..r12, sp, lr
    {CPU_TYPE_ARM64, 6, 256, true},    // pc after x0..x28, fp, lr, sp
    {CPU_TYPE_POWERPC, 1, 0, false},   // srr0 first
    {CPU_TYPE_POWERPC64, 5, 0, true},  // srr0 first
};

// Library ordinals with a special meaning.
inline constexpr std::int64_t BIND_SPECIAL_DYLIB_SELF = 0;
inline constexpr std::int64_t BIND_SPECIAL_DYLIB_MAIN_EXECUTABLE = -1;
inline constexpr std::int64_t BIND_SPECIAL_DYLIB_FLAT_LOOKUP = -2;
inline constexpr std::int64_t BIND_SPECIAL_DYLIB_WEAK_LOOKUP = -3;

// Bind opcodes (high nibble) with their immediate (low nibble).
inline constexpr std::uint8_t BIND_OPCODE_MASK = 0xF0;
inline constexpr std::uint8_t BIND_IMMEDIATE_MASK = 0x0F;
inline constexpr std::uint8_t BIND_OPCODE_DONE = 0x00;
inline constexpr std::uint8_t BIND_OPCODE_SET_DYLIB_ORDINAL_IMM = 0x10;
inline constexpr std::uint8_t BIND_OPCODE_SET_DYLIB_ORDINAL_ULEB = 0x20;
inline constexpr std::uint8_t BIND_OPCODE_SET_DYLIB_SPECIAL_IMM = 0x30;
inline constexpr std::uint8_t BIND_OPCODE_SET_SYMBOL_TRAILING_FLAGS_IMM = 0x40;
inline constexpr std::uint8_t BIND_OPCODE_SET_TYPE_IMM = 0x50;
inline constexpr std::uint8_t BIND_OPCODE_SET_ADDEND_SLEB = 0x60;
inline constexpr std::uint8_t BIND_OPCODE_SET_SEGMENT_AND_OFFSET_ULEB = 0x70;
inline constexpr std::uint8_t BIND_OPCODE_ADD_ADDR_ULEB = 0x80;
inline constexpr std::uint8_t BIND_OPCODE_DO_BIND = 0x90;
inline constexpr std::uint8_t BIND_OPCODE_DO_BIND_ADD_ADDR_ULEB = 0xA0;
inline constexpr std::uint8_t BIND_OPCODE_DO_BIND_ADD_ADDR_IMM_SCALED = 0xB0;
inline constexpr std::uint8_t BIND_OPCODE_DO_BIND_ULEB_TIMES_SKIPPING_ULEB = 0xC0;
inline constexpr std::uint8_t BIND_OPCODE_THREADED = 0xD0;
inline constexpr std::uint8_t BIND_SUBOPCODE_THREADED_SET_BIND_ORDINAL_TABLE_SIZE_ULEB = 0x00;
inline constexpr std::uint8_t BIND_SUBOPCODE_THREADED_APPLY = 0x01;

// Chained-fixup import formats and their record sizes.
inline constexpr std::uint64_t CHAINED_FIXUPS_HEADER = 28;
inline constexpr std::uint32_t DYLD_CHAINED_IMPORT = 1;
inline constexpr std::uint32_t DYLD_CHAINED_IMPORT_ADDEND = 2;
inline constexpr std::uint32_t DYLD_CHAINED_IMPORT_ADDEND64 = 3;

// Limits that keep hostile link-edit data from running away: how deep the
// export trie may nest, how many binds one image may list, and how many name
// bytes the import or export list may hold in all.
inline constexpr std::uint32_t MAX_TRIE_DEPTH = 128;
inline constexpr std::uint64_t MAX_BINDS = 1u << 18;
inline constexpr std::uint64_t MAX_NAME_BYTES = 16u << 20;

}  // namespace quorbel::analysis::macho
