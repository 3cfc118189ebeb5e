#pragma once
// Layout of the PE image format: magic values, field positions relative to
// the "PE\0\0" signature, directory indices, flags and the limits the reader
// applies. The walking code lives in pe_headers, pe_imports and pe_reader.
#include <cstdint>

namespace quorbel::analysis::pe {

// DOS stub.
inline constexpr std::uint64_t dos_header_size = 64;
inline constexpr std::uint16_t dos_magic = 0x5A4D;     // "MZ"
inline constexpr std::uint32_t pe_magic = 0x00004550;  // "PE\0\0"
inline constexpr std::uint64_t pe_offset_field = 60;   // u32: offset of "PE\0\0"

// Positions relative to the signature offset e.
inline constexpr std::uint64_t signature_size = 4;
inline constexpr std::uint64_t machine_at = 4;                   // u16
inline constexpr std::uint64_t number_of_sections_at = 6;        // u16
inline constexpr std::uint64_t size_of_optional_header_at = 20;  // u16
inline constexpr std::uint64_t characteristics_at = 22;          // u16
inline constexpr std::uint64_t optional_header_at = 24;
inline constexpr std::uint64_t entry_point_at = 40;            // u32
inline constexpr std::uint64_t size_of_headers_at = 84;        // u32
inline constexpr std::uint64_t subsystem_at = 92;              // u16
inline constexpr std::uint64_t directory_count_at_pe32 = 116;  // u32
inline constexpr std::uint64_t directory_count_at_pe32_plus = 132;
inline constexpr std::uint64_t directory_table_at_pe32 = 120;
inline constexpr std::uint64_t directory_table_at_pe32_plus = 136;
inline constexpr std::uint64_t directory_entry_size = 8;  // RVA u32, size u32

inline constexpr std::uint16_t pe32_plus_magic = 0x20b;

// Defaults for optional-header fields that lie outside the input.
inline constexpr std::uint32_t default_size_of_headers = 1024;
inline constexpr std::uint32_t max_directories = 16;

// Section table.
inline constexpr std::uint64_t section_header_size = 40;
inline constexpr std::uint64_t section_name_size = 8;
inline constexpr std::uint64_t section_virtual_size_at = 8;
inline constexpr std::uint64_t section_virtual_address_at = 12;
inline constexpr std::uint64_t section_raw_size_at = 16;
inline constexpr std::uint64_t section_raw_offset_at = 20;
inline constexpr std::uint64_t section_characteristics_at = 36;
inline constexpr std::uint16_t max_sections = 96;

inline constexpr std::uint32_t section_code_or_execute = 0x20000020;
inline constexpr std::uint32_t section_writable = 0x80000000;

// File characteristics and subsystems.
inline constexpr std::uint16_t file_dll = 0x2000;
inline constexpr std::uint16_t subsystem_native = 1;
inline constexpr std::uint16_t subsystem_gui = 2;
inline constexpr std::uint16_t subsystem_console = 3;
inline constexpr std::uint16_t subsystem_efi_first = 10;
inline constexpr std::uint16_t subsystem_efi_last = 13;

// Data directory indices.
inline constexpr std::uint32_t directory_export = 0;
inline constexpr std::uint32_t directory_import = 1;
inline constexpr std::uint32_t directory_certificate = 4;  // holds a file offset, not an RVA
inline constexpr std::uint32_t directory_clr_runtime = 14;

// Machine values.
inline constexpr std::uint16_t machine_i386 = 0x014c;
inline constexpr std::uint16_t machine_arm = 0x01c0;
inline constexpr std::uint16_t machine_armnt = 0x01c2;
inline constexpr std::uint16_t machine_thumb = 0x01c4;
inline constexpr std::uint16_t machine_ia64 = 0x0200;
inline constexpr std::uint16_t machine_ebc = 0x0ebc;
inline constexpr std::uint16_t machine_riscv64 = 0x5064;
inline constexpr std::uint16_t machine_amd64 = 0x8664;
inline constexpr std::uint16_t machine_arm64ec = 0xa641;
inline constexpr std::uint16_t machine_arm64 = 0xaa64;

// Import directory: 20-byte descriptors.
inline constexpr std::uint64_t import_descriptor_size = 20;
inline constexpr std::uint64_t import_lookup_table_at = 0;    // u32 RVA (OriginalFirstThunk)
inline constexpr std::uint64_t import_name_at = 12;           // u32 RVA of the DLL name
inline constexpr std::uint64_t import_address_table_at = 16;  // u32 RVA (FirstThunk)
inline constexpr std::uint64_t hint_size = 2;                 // u16 before an imported name
inline constexpr std::uint32_t ordinal_flag_pe32 = 0x80000000;
inline constexpr std::uint64_t ordinal_flag_pe32_plus = 0x8000000000000000;
inline constexpr std::uint32_t name_rva_mask = 0x7fffffff;

// Export directory: a 40-byte header.
inline constexpr std::uint64_t export_directory_size = 40;
inline constexpr std::uint64_t export_function_count_at = 20;  // u32
inline constexpr std::uint64_t export_functions_at = 28;       // u32 RVA of the address table

// Limits on tables read from the file, far above what real images use, so
// that a hostile count cannot make the parser work or allocate without end.
inline constexpr std::uint32_t max_import_descriptors = 8192;
inline constexpr std::uint32_t max_import_records = 200000;
inline constexpr std::uint32_t max_export_functions = 65536;
inline constexpr std::uint64_t max_name_length = 1024;

}  // namespace quorbel::analysis::pe
