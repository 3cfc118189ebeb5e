#pragma once
// Read-only access to one file: an open descriptor, its length, a read-only
// memory mapping of it, and whole-file reads into memory.
//
//   ReadOnlyFile::open(path)   -> the open file, or the system's error text
//   file.length()              -> the size of a regular file (nothing otherwise)
//   file.map()                 -> a read-only mapping of the whole file
//   file.read_all(limit, out)  -> appends up to limit bytes of the file to out
//   read_regular_file(...)     -> opens without following a link and reads
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/mapping_guard.h"

namespace quorbel::platform {

// A read-only view of a whole file mapped into memory; unmapped on
// destruction. Pages are shared with the page cache, so viewing the bytes
// copies nothing. Should the file shrink meanwhile, the pages it lost read as
// zeros and changed() says so (see mapping_guard.h).
class FileMapping {
public:
    FileMapping() = default;
    FileMapping(FileMapping&& other) noexcept;
    FileMapping& operator=(FileMapping&& other) noexcept;
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;
    ~FileMapping();

    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }
    // Whether a read found part of the file gone since it was mapped.
    bool changed() const { return guard_ && guard_->changed(); }

private:
    friend class ReadOnlyFile;
    FileMapping(const std::uint8_t* data, std::size_t size, MappingGuard guard)
        : data_(data), size_(size), guard_(std::move(guard)) {}
    void release();

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::optional<MappingGuard> guard_;
};

enum class Links { Follow, DoNotFollow };

class ReadOnlyFile {
public:
    // Opens for reading. A FIFO or device is opened without waiting for a
    // writer, so opening never blocks.
    static std::expected<ReadOnlyFile, std::string> open(const std::filesystem::path& path,
                                                         Links links = Links::Follow);

    ReadOnlyFile(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ~ReadOnlyFile();

    // The byte length of a regular file. Nothing when the system cannot say,
    // or when the file is a FIFO, socket or device, whose length is not the
    // number of bytes a read would give (a read may block or never end).
    std::optional<std::uint64_t> length() const;

    // Maps the whole file read-only; fails for an empty file, wherever the
    // system cannot map (special file systems, some network mounts) and when
    // no more mappings can be guarded.
    std::expected<FileMapping, std::string> map() const;

    // Reads from the start until the end of the file or until limit bytes,
    // appending them to out; returns the number of bytes appended. On a
    // failure out is left as it was.
    std::expected<std::uint64_t, std::string> read_all(std::uint64_t limit, std::vector<std::uint8_t>& out) const;

private:
    explicit ReadOnlyFile(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// Opens the path without following a symbolic link, refuses anything but a
// regular file, and appends up to limit of its bytes to out.
std::expected<std::uint64_t, std::string> read_regular_file(const std::filesystem::path& path, std::uint64_t limit,
                                                            std::vector<std::uint8_t>& out);

}  // namespace quorbel::platform
