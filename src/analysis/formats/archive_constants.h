#pragma once
// Layout of a static-library archive: an 8-byte magic, then members, each a
// 60-byte ASCII header followed by its data padded to an even length.
#include <array>
#include <cstdint>
#include <string_view>

namespace quorbel::analysis::ar {

inline constexpr std::array<std::uint8_t, 8> MAGIC = {'!', '<', 'a', 'r', 'c', 'h', '>', '\n'};

inline constexpr std::uint64_t HEADER_SIZE = 60;
inline constexpr std::uint64_t NAME_OFFSET = 0;
inline constexpr std::uint64_t NAME_SIZE = 16;
inline constexpr std::uint64_t SIZE_OFFSET = 48;
inline constexpr std::uint64_t SIZE_SIZE = 10;
inline constexpr std::uint64_t TERMINATOR_OFFSET = 58;
inline constexpr std::array<std::uint8_t, 2> TERMINATOR = {'`', '\n'};

// Symbol index of the BSD variant ("__.SYMDEF" or "__.SYMDEF SORTED").
inline constexpr std::string_view BSD_SYMBOL_TABLE = "__.SYMDEF";
// BSD long names: "#1/<length>", the name stored at the start of the data.
inline constexpr std::string_view BSD_LONG_NAME = "#1/";

}  // namespace quorbel::analysis::ar
