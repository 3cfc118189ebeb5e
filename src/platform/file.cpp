/*
 * Owns file descriptors and memory mappings through move-only handles, and reads files into
 * caller-supplied buffers. A ReadOnlyFile is opened first, then mapped or read; the FileMapping it
 * returns is independent of the descriptor and stays valid after the file handle is gone. Both
 * reading and mapping take the size from the open descriptor rather than the path, so they
 * describe the file that was actually opened. Errors travel as text, with errno turned into words
 * close to the failing call.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/system_error.h"

namespace quorbel::platform {

namespace {

// Bytes beyond the reported size (a file that grew, or that reported less
// than it holds) are read through a buffer of this many bytes, so that
// finding the end costs no allocation.
constexpr std::size_t READ_PIECE = 64u << 10;

// An empty regular file gives 0 while anything unsuitable gives nullopt, so callers must not treat
// the two alike.
std::optional<std::uint64_t> regular_file_size(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

// One pread at offset, retried when interrupted; the count read, 0 at the end.
std::expected<std::size_t, int> read_at(int fd, std::uint8_t* into, std::size_t count, std::uint64_t offset) {
    for (;;) {
        // pread leaves the descriptor's own position untouched, which is why read_all can be const
        // and starts from the first byte on each call.
        const ssize_t got = ::pread(fd, into, count, static_cast<off_t>(offset));
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) return std::unexpected(errno);
    }
}

std::expected<std::uint64_t, std::string> read_descriptor(int fd, std::uint64_t limit, std::vector<std::uint8_t>& out) {
    // out may already hold the caller's bytes; they stay in front, and a failure cuts back to this
    // length.
    const std::size_t start = out.size();
    const auto fail = [&](int error) {
        out.resize(start);
        return std::unexpected(system_error_text(error));
    };
    // The reported size is read straight into place.
    const std::uint64_t expected = std::min(limit, regular_file_size(fd).value_or(0));
    out.resize(start + static_cast<std::size_t>(expected));
    std::uint64_t appended = 0;
    while (appended < expected) {
        const auto got =
            read_at(fd, out.data() + start + appended, static_cast<std::size_t>(expected - appended), appended);
        if (!got) return fail(got.error());
        if (*got == 0) break;
        appended += *got;
    }
    // Drops the part that was sized but not filled. With 10 bytes already in out, a reported size
    // of 40 and an end after 25, out goes from 50 to 35 and 25 is returned.
    out.resize(start + static_cast<std::size_t>(appended));
    if (appended < expected) return appended;
    // Then whatever lies beyond it, up to the end or the limit.
    std::uint8_t buffer[READ_PIECE];
    // A reported size of 0 with a limit of 100000 asks for 65536 bytes, then, if all arrived, for
    // at most 34464. Reaching the limit ends the loop without an error, even when the file goes
    // on.
    while (appended < limit) {
        const auto got = read_at(
            fd, buffer, static_cast<std::size_t>(std::min<std::uint64_t>(READ_PIECE, limit - appended)), appended);
        if (!got) return fail(got.error());
        if (*got == 0) break;
        out.insert(out.end(), buffer, buffer + *got);
        appended += *got;
    }
    return appended;
}

}  // namespace

// A moved-from optional would stay engaged, so guard_ is exchanged for nullopt; the nulled data_
// keeps the source's destructor from unmapping pages it no longer owns.
FileMapping::FileMapping(FileMapping&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      guard_(std::exchange(other.guard_, std::nullopt)) {}

FileMapping& FileMapping::operator=(FileMapping&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        guard_ = std::exchange(other.guard_, std::nullopt);
    }
    return *this;
}

FileMapping::~FileMapping() { release(); }

// Leaves the object empty, so a second call does nothing.
void FileMapping::release() {
    // Unwatched first: the range may be handed to another mapping once unmapped.
    guard_.reset();
    if (data_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
}

std::expected<ReadOnlyFile, std::string> ReadOnlyFile::open(const std::filesystem::path& path, Links links) {
    // O_NONBLOCK lets a FIFO open without a writer. O_NOFOLLOW makes the open fail only if the
    // last path component is a link; links among the parent folders are still followed.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == Links::Follow ? 0 : O_NOFOLLOW);
    int fd;
    do {
        fd = ::open(path.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::unexpected(system_error_text(errno));
    return ReadOnlyFile(fd);
}

// A descriptor of -1 marks a handle that owns nothing, and both the destructor and move assignment
// skip it.
ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

ReadOnlyFile::~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<std::uint64_t> ReadOnlyFile::length() const { return regular_file_size(fd_); }

std::expected<FileMapping, std::string> ReadOnlyFile::map() const {
    const std::optional<std::uint64_t> size = regular_file_size(fd_);
    // mmap rejects a length of zero, so an empty file is turned away here along with non-regular
    // ones.
    if (!size || *size == 0) return std::unexpected(std::string("not a mappable file"));
    void* data = ::mmap(nullptr, static_cast<std::size_t>(*size), PROT_READ, MAP_PRIVATE, fd_, 0);
    if (data == MAP_FAILED) return std::unexpected(system_error_text(errno));
    // Watching needs the mapped address, so it comes after mmap but before any caller can see the
    // bytes. Without a guard the mapping is undone rather than handed out.
    std::optional<MappingGuard> guard = MappingGuard::watch(data, static_cast<std::size_t>(*size));
    if (!guard) {
        ::munmap(data, static_cast<std::size_t>(*size));
        return std::unexpected(std::string("too many mapped files"));
    }
    return FileMapping(static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(*size), std::move(*guard));
}

std::expected<std::uint64_t, std::string> ReadOnlyFile::read_all(std::uint64_t limit,
                                                                 std::vector<std::uint8_t>& out) const {
    return read_descriptor(fd_, limit, out);
}

std::expected<std::uint64_t, std::string> read_regular_file(const std::filesystem::path& path, std::uint64_t limit,
                                                            std::vector<std::uint8_t>& out) {
    // A file swapped for a link or a FIFO since it was listed is refused
    // rather than followed or waited on.
    const std::expected<ReadOnlyFile, std::string> file = ReadOnlyFile::open(path, Links::DoNotFollow);
    if (!file) return std::unexpected(file.error());
    // Only the presence of a length matters here; read_all asks for the size again.
    if (!file->length()) return std::unexpected(std::string("not a regular file"));
    return file->read_all(limit, out);
}

}  // namespace quorbel::platform
