#pragma once
// Directory listing and entry attributes, never following symbolic links.
//
//   list_directory(path)   -> the entry names of a folder and the device it lies on
//   entry_attributes(path) -> what an entry itself is (link, folder, file, other)
//   names_directory(path)  -> whether a path names a folder, following links
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorbel::platform {

struct DirectoryEntry {
    // The name as the file system stores it: bytes, not necessarily UTF-8.
    std::string name;
};

struct DirectoryListing {
    std::vector<DirectoryEntry> entries;  // without "." and "..", in system order
    std::optional<std::uint64_t> device;  // the file system holding the folder
};

// Lists a folder. Fails when it cannot be opened; an error part-way through
// keeps the entries read so far.
std::expected<DirectoryListing, std::string> list_directory(const std::filesystem::path& path);

enum class EntryType {
    RegularFile,
    Directory,
    SymbolicLink,
    // FIFOs, sockets and device nodes.
    Special,
};

struct EntryAttributes {
    EntryType type = EntryType::Special;
    std::uint64_t size = 0;    // as the file system reports it
    std::uint64_t device = 0;  // the file system holding the entry
};

// The attributes of the entry itself (a link is reported as a link).
std::expected<EntryAttributes, std::string> entry_attributes(const std::filesystem::path& path);

// True when the path, links followed, names a folder.
bool names_directory(const std::filesystem::path& path);

}  // namespace quorbel::platform
