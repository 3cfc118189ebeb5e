#pragma once
// Record layouts of the ZIP format (all fields little-endian). Offsets are
// relative to the start of their record.
#include <array>
#include <cstdint>

namespace quorbel::analysis::zip {

using Signature = std::array<std::uint8_t, 4>;

// End of central directory record.
inline constexpr Signature END_SIGNATURE = {0x50, 0x4B, 0x05, 0x06};
inline constexpr std::uint64_t END_SIZE = 22;
// The end record is followed by a comment of at most 65,535 bytes.
inline constexpr std::uint64_t END_SEARCH_SPAN = END_SIZE + 0xFFFF;
inline constexpr std::uint64_t END_ENTRY_COUNT = 10;       // u16, entries in total
inline constexpr std::uint64_t END_DIRECTORY_SIZE = 12;    // u32
inline constexpr std::uint64_t END_DIRECTORY_OFFSET = 16;  // u32

// ZIP64 end-record locator, placed right before the end record.
inline constexpr Signature ZIP64_LOCATOR_SIGNATURE = {0x50, 0x4B, 0x06, 0x07};
inline constexpr std::uint64_t ZIP64_LOCATOR_SIZE = 20;
inline constexpr std::uint64_t ZIP64_LOCATOR_END_OFFSET = 8;  // u64

// ZIP64 end of central directory record.
inline constexpr Signature ZIP64_END_SIGNATURE = {0x50, 0x4B, 0x06, 0x06};
inline constexpr std::uint64_t ZIP64_END_SIZE = 56;
inline constexpr std::uint64_t ZIP64_END_ENTRY_COUNT = 32;       // u64
inline constexpr std::uint64_t ZIP64_END_DIRECTORY_SIZE = 40;    // u64
inline constexpr std::uint64_t ZIP64_END_DIRECTORY_OFFSET = 48;  // u64

// Values of the 16- and 32-bit fields that defer to the ZIP64 records.
inline constexpr std::uint16_t ZIP64_COUNT_MARK = 0xFFFF;
inline constexpr std::uint32_t ZIP64_MARK = 0xFFFFFFFF;

// Central directory file header.
inline constexpr Signature DIRECTORY_SIGNATURE = {0x50, 0x4B, 0x01, 0x02};
inline constexpr std::uint64_t DIRECTORY_FIXED_SIZE = 46;
inline constexpr std::uint64_t DIRECTORY_METHOD = 10;             // u16
inline constexpr std::uint64_t DIRECTORY_COMPRESSED_SIZE = 20;    // u32
inline constexpr std::uint64_t DIRECTORY_UNCOMPRESSED_SIZE = 24;  // u32
inline constexpr std::uint64_t DIRECTORY_NAME_LENGTH = 28;        // u16
inline constexpr std::uint64_t DIRECTORY_EXTRA_LENGTH = 30;       // u16
inline constexpr std::uint64_t DIRECTORY_COMMENT_LENGTH = 32;     // u16
inline constexpr std::uint64_t DIRECTORY_LOCAL_OFFSET = 42;       // u32

// Extra-field blocks: u16 id, u16 data size, data. The ZIP64 block holds, in
// order and only for the fields marked in the fixed part, the uncompressed
// size, the compressed size and the local header offset (u64 each).
inline constexpr std::uint64_t EXTRA_BLOCK_HEAD_SIZE = 4;
inline constexpr std::uint16_t ZIP64_EXTRA_ID = 1;

// Compression method of entries stored as they are.
inline constexpr std::uint16_t METHOD_STORED = 0;

// The most central-directory records one reading looks at.
inline constexpr std::uint64_t MAX_RECORDS = 200000;

}  // namespace quorbel::analysis::zip
