#pragma once
// Writing the export file so that the target is either the complete new
// file or exactly what it was before: the bytes go to an unnamed temporary
// file in the target's folder, which is named and renamed over the target
// only once every byte is on disk. A failed, cancelled or interrupted write
// (even the process ending mid-write) leaves no partial file behind.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

namespace quorbel::main {

// The system's description of the failure, without prefix, as the error.
std::expected<void, std::string> write_file_replacing(const std::filesystem::path& path,
                                                      std::span<const std::uint8_t> bytes);

}  // namespace quorbel::main
