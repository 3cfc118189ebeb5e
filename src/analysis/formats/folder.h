#pragma once
// An application folder as one input: its files, found in a fixed order and
// concatenated, each becoming one region.
//
//   collect_folder(folder)  -> FolderBundle (bytes, one span per file, main executable)
//   walk_folder(...)        -> the files to read, in walk order
//   describe_folder(files)  -> the folder's FormatInfo
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "analysis/genome.h"
#include "platform/directory.h"

namespace quorbel::analysis {

// Folders below this depth are not entered (the opened folder is depth 0).
inline constexpr std::uint32_t FOLDER_MAX_DEPTH = 16;
inline constexpr std::size_t FOLDER_MAX_FILES = 20'000;
// The most bytes a bundle holds: 1.5 GiB.
inline constexpr std::uint64_t FOLDER_MAX_BYTES = 0x60000000;

struct WalkedFile {
    std::string relative_name;  // sub/dir/name.ext, valid UTF-8
    std::filesystem::path path;
    std::uint64_t size = 0;  // as reported during the walk
};

// A byte range start..end of the bundle.
struct ByteRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

struct FolderBundle {
    std::vector<std::uint8_t> bytes;
    // One span per file read, tiling bytes in walk order.
    std::vector<RegionSpan> files;
    // The largest file with the extension "exe" (the first of equal ones).
    std::optional<ByteRange> main_executable;
};

// Appends the files of folder (a folder under root, at depth) to found:
// entries sorted by name, folders entered where they sort, links, mount
// points, FIFOs, sockets, devices and empty files skipped, and the walk
// ended at FOLDER_MAX_FILES.
void walk_folder(const std::filesystem::path& root, const std::filesystem::path& folder, std::uint32_t depth,
                 std::vector<WalkedFile>& found);

// True when a's name sorts before b's: byte by byte, a prefix first.
bool compare_file_names(const platform::DirectoryEntry& a, const platform::DirectoryEntry& b);

// Walks and reads the folder; the error "the folder contains no readable
// files" when nothing could be read.
std::expected<FolderBundle, std::string> collect_folder(const std::filesystem::path& folder,
                                                        CancelFlag cancel = nullptr);

FormatInfo describe_folder(std::vector<RegionSpan> files);

}  // namespace quorbel::analysis
