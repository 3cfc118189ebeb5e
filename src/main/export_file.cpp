#include "main/export_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include <fmt/format.h>

#include "platform/system_error.h"

namespace quorbel::main {

namespace {

// Closes the descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now, reporting a late write error that close may carry.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

std::unexpected<std::string> system_failure() {
    return std::unexpected(platform::system_error_text(errno));
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

// A name in folder that no other writer of this process uses; the caller
// retries on a clash with a file of someone else's. Short, so that it fits
// however long the target's own name is.
std::filesystem::path temporary_name(const std::filesystem::path& folder) {
    static std::atomic<std::uint64_t> counter{0};
    return folder / fmt::format(".quorbel-{}-{}.tmp", ::getpid(), counter.fetch_add(1, std::memory_order_relaxed));
}

// Gives the anonymous file a name in folder. The link goes through the
// descriptor's /proc entry, which needs no privilege (unlike AT_EMPTY_PATH).
std::expected<std::filesystem::path, std::string> link_anonymous(int fd, const std::filesystem::path& folder) {
    const std::string self = fmt::format("/proc/self/fd/{}", fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path name = temporary_name(folder);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return name;
        if (errno != EEXIST) return system_failure();
    }
    return system_failure();
}

// Where the file system refuses unnamed files (O_TMPFILE): a named
// temporary file, removed again on every failure.
std::expected<std::filesystem::path, std::string> write_named(const std::filesystem::path& folder,
                                                              std::span<const std::uint8_t> bytes,
                                                              mode_t mode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path name = temporary_name(folder);
        Descriptor fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (fd.get() < 0) {
            if (errno == EEXIST) continue;
            return system_failure();
        }
        if (write_all(fd.get(), bytes) && ::fsync(fd.get()) == 0 && fd.close()) return name;
        const int cause = errno;
        ::unlink(name.c_str());
        return std::unexpected(platform::system_error_text(cause));
    }
    return system_failure();
}

}  // namespace

std::expected<void, std::string> write_file_replacing(const std::filesystem::path& path,
                                                      std::span<const std::uint8_t> bytes) {
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    // A replaced file keeps its permissions; a new one gets the usual ones.
    mode_t mode = 0666;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) mode = existing.st_mode & 07777;

    std::filesystem::path named;
    Descriptor anonymous(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (anonymous.get() >= 0) {
        // The file has no name until it is complete: if anything fails or the
        // process ends first, it vanishes with its descriptor.
        if (mode != 0666 && ::fchmod(anonymous.get(), mode) != 0) return system_failure();
        if (!write_all(anonymous.get(), bytes) || ::fsync(anonymous.get()) != 0) return system_failure();
        std::expected<std::filesystem::path, std::string> linked = link_anonymous(anonymous.get(), folder);
        if (!linked) return std::unexpected(linked.error());
        named = std::move(*linked);
    } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
        std::expected<std::filesystem::path, std::string> written = write_named(folder, bytes, mode);
        if (!written) return std::unexpected(written.error());
        named = std::move(*written);
    } else {
        return system_failure();
    }
    if (::rename(named.c_str(), path.c_str()) != 0) {
        const int cause = errno;
        ::unlink(named.c_str());
        return std::unexpected(platform::system_error_text(cause));
    }
    return {};
}

}  // namespace quorbel::main
