#pragma once
// The signature that opens every OLE compound file (Windows Installer
// packages and patches among them).
#include <array>
#include <cstdint>

namespace quorbel::analysis::ole {

inline constexpr std::array<std::uint8_t, 8> MAGIC = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

}  // namespace quorbel::analysis::ole
