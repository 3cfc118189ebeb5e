#include "platform/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/system_error.h"

namespace quorbel::platform {

// [SECTION] Temporary names in flight
//
// Every temporary name that a file has, or is about to get, is recorded here
// until the file is renamed over its target or removed, so that a process
// about to end can remove it first. A signal handler reads the table, so it
// is fixed in size and made of atomics and plain characters.

namespace {

// One process here never writes more files than this at once; a write that
// finds every slot taken goes ahead unrecorded.
constexpr std::size_t SLOTS = 8;

// A slot's state word: the phase in the low two bits, the owning thread's id
// above them, so that both are read together.
enum Phase : std::uint64_t {
    FREE = 0,      // nothing recorded
    CLAIMED = 1,   // the owner is copying its name in; no file has it yet
    CREATING = 2,  // the name is complete, and the owner is making a file under it now
    CREATED = 3,   // a file may have the name
};
constexpr std::uint64_t PHASE_BITS = 3;

struct Slot {
    std::atomic<std::uint64_t> state{FREE};
    char name[PATH_MAX];
};

std::array<Slot, SLOTS> slots;
// Set once the process is about to end: from then on no new name may appear.
std::atomic<bool> ending{false};

std::uint64_t state_word(Phase phase) { return static_cast<std::uint64_t>(::gettid()) << 2 | phase; }

// A name no other file of this process uses, short and of fixed length so
// that it fits beside a target whose own name is as long as names can be.
std::string temporary_file_name() {
    static std::atomic<std::uint32_t> counter{0};
    char name[32];
    std::snprintf(name, sizeof name, ".quorbel-%08x%08x.tmp", static_cast<unsigned>(::getpid()),
                  static_cast<unsigned>(counter.fetch_add(1, std::memory_order_relaxed)));
    return name;
}

// A file's temporary name, recorded from just before the file gets it. The
// file under it is removed when this ends, unless kept() says the name was
// renamed into place.
class TemporaryName {
public:
    // Gives a file a fresh temporary name in folder: make_file(name) makes
    // the name exist, or fails with errno set. Fails with ECANCELED once the
    // process is ending.
    template <class MakeFile>
    static std::expected<TemporaryName, int> make(const std::filesystem::path& folder, MakeFile make_file) {
        // A name is taken only by a file an earlier process of the same id left.
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string path = (folder / temporary_file_name()).string();
            if (path.size() >= PATH_MAX) return std::unexpected(ENAMETOOLONG);
            Slot* slot = claim();
            // Checked after the claim: a process that began ending before it
            // either sees this slot taken and waits, or is seen here.
            if (ending.load()) {
                if (slot) slot->state.store(FREE);
                return std::unexpected(ECANCELED);
            }
            if (slot) {
                std::memcpy(slot->name, path.c_str(), path.size() + 1);
                slot->state.store(state_word(CREATING));
            }
            const bool made = make_file(path.c_str());
            const int error = errno;
            if (made) {
                if (slot) slot->state.store(state_word(CREATED));
                return TemporaryName(slot, std::move(path));
            }
            if (slot) slot->state.store(FREE);
            if (error != EEXIST) return std::unexpected(error);
        }
        return std::unexpected(EEXIST);
    }

    TemporaryName(TemporaryName&& other) noexcept
        : slot_(std::exchange(other.slot_, nullptr)), path_(std::exchange(other.path_, {})) {}
    TemporaryName& operator=(TemporaryName&&) = delete;
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;
    ~TemporaryName() {
        if (!path_.empty()) ::unlink(path_.c_str());
        forget();
    }

    const std::string& path() const { return path_; }

    // The name now belongs to the target.
    void kept() {
        path_.clear();
        forget();
    }

private:
    TemporaryName(Slot* slot, std::string path) : slot_(slot), path_(std::move(path)) {}

    static Slot* claim() {
        for (Slot& slot : slots) {
            std::uint64_t unclaimed = FREE;
            if (slot.state.compare_exchange_strong(unclaimed, state_word(CLAIMED))) return &slot;
        }
        return nullptr;
    }

    void forget() {
        if (slot_) slot_->state.store(FREE);
        slot_ = nullptr;
    }

    Slot* slot_;
    std::string path_;
};

}  // namespace

void remove_temporary_files() noexcept {
    ending.store(true);
    const std::uint64_t self = static_cast<std::uint64_t>(::gettid());
    for (Slot& slot : slots) {
        for (;;) {
            const std::uint64_t state = slot.state.load();
            const std::uint64_t phase = state & PHASE_BITS;
            const bool own = state >> 2 == self;
            if (phase == FREE) break;
            // On this thread, a handler may have interrupted the making of
            // the file on either side of its system call.
            if (phase == CREATED || (phase == CREATING && own)) {
                ::unlink(slot.name);
                break;
            }
            // Interrupted on this thread before its name was complete: no
            // file has it, and the process ends before one could.
            if (own) break;
            // Another thread is between taking the slot and making its file;
            // it sees the process ending or finishes one system call soon.
        }
    }
}

namespace {

// Async-signal-safe: what remove_temporary_files does, then raise.
extern "C" void end_by_signal(int signal) {
    remove_temporary_files();
    // The handler went back to the default when it ran; the signal, held
    // until this returns, then ends the process as it would have without us.
    ::raise(signal);
}

}  // namespace

void remove_temporary_files_on_signals() {
    const int signals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction action {};
    action.sa_handler = end_by_signal;
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    sigemptyset(&action.sa_mask);
    for (const int signal : signals) sigaddset(&action.sa_mask, signal);
    for (const int signal : signals) {
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

// [SECTION] Writing

namespace {

// The kernel's own bound on a chain of symbolic links.
constexpr int MAX_LINKS = 40;

// Closes the descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes now, reporting a late write error that close may carry.
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

std::unexpected<std::string> failure(int error) { return std::unexpected(system_error_text(error)); }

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

// A reader that goes away mid-write would end the whole process with
// SIGPIPE; while this lives, the write fails with EPIPE instead, and the
// signal raised for this thread is taken back.
class PipeSignalHeld {
public:
    PipeSignalHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;
    ~PipeSignalHeld() {
        sigset_t pending;
        if (!sigismember(&before_, SIGPIPE) && ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE)) {
            const timespec now{};
            ::sigtimedwait(&pipe_, nullptr, &now);
        }
        ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }

private:
    sigset_t pipe_;
    sigset_t before_;
};

// Writes the bytes into the file the path opens, which is not replaced: a
// device, a FIFO, a socket, or a file whose name the path does not lead to.
std::expected<void, std::string> write_into(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                            bool truncate) {
    // A FIFO without a reader fails at once instead of waiting for one.
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | (truncate ? O_TRUNC : 0)));
    if (fd.get() < 0) return failure(errno);
    // The writes themselves wait for a slow reader as any writer's do.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return failure(errno);
    const PipeSignalHeld held;
    if (!write_all(fd.get(), bytes) || !fd.close()) return failure(errno);
    return {};
}

std::expected<std::filesystem::path, int> link_text(const std::filesystem::path& link) {
    char text[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), text, sizeof text);
    if (length < 0) return std::unexpected(errno);
    if (static_cast<std::size_t>(length) == sizeof text) return std::unexpected(ENAMETOOLONG);
    return std::filesystem::path(std::string(text, static_cast<std::size_t>(length)));
}

// The name the path finally leads to by the text of its symbolic links: the
// name to replace. A missing name ends the chain, so that a dangling link
// gets the file it names.
std::expected<std::filesystem::path, int> final_name(std::filesystem::path name) {
    for (int links = 0; links <= MAX_LINKS; ++links) {
        struct stat found {};
        if (::lstat(name.c_str(), &found) != 0) {
            if (errno == ENOENT) return name;
            return std::unexpected(errno);
        }
        if (!S_ISLNK(found.st_mode)) return name;
        const std::expected<std::filesystem::path, int> text = link_text(name);
        if (!text) return std::unexpected(text.error());
        name = text->is_absolute() ? *text : name.parent_path() / *text;
    }
    return std::unexpected(ELOOP);
}

// Gives the complete unnamed file a name. The link goes through the
// descriptor's /proc entry, which needs no privilege; without /proc, through
// the descriptor itself, which needs one that most processes lack.
bool link_unnamed(int fd, const char* name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != ENOENT) return false;
    return ::linkat(fd, "", AT_FDCWD, name, AT_EMPTY_PATH) == 0;
}

// What open(O_TMPFILE) fails with where the file system or the kernel has no
// unnamed files.
bool refuses_unnamed(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// Writes the bytes to a temporary file in the name's folder and renames it
// over the name once they are on disk. An existing file's permission bits
// are given to the new one; a new file gets the usual ones.
std::expected<void, std::string> replace_name(const std::filesystem::path& name, std::span<const std::uint8_t> bytes,
                                              std::optional<mode_t> kept_mode, TemporaryFile temporary) {
    const std::filesystem::path folder = name.has_parent_path() ? name.parent_path() : ".";
    const mode_t mode = kept_mode.value_or(0666);
    Descriptor fd;
    if (temporary == TemporaryFile::Unnamed) {
        // Without a name until it is complete: if anything fails or the
        // process ends first, the file vanishes with its descriptor.
        fd.reset(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        if (fd.get() < 0 && !refuses_unnamed(errno)) return failure(errno);
    }
    std::optional<TemporaryName> temp;
    if (fd.get() < 0) {
        std::expected<TemporaryName, int> made = TemporaryName::make(folder, [&](const char* path) {
            fd.reset(::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
            return fd.get() >= 0;
        });
        if (!made) return failure(made.error());
        temp.emplace(std::move(*made));
    }
    // The umask narrowed the new file's bits; a replaced file keeps its own.
    if (kept_mode && ::fchmod(fd.get(), *kept_mode) != 0) return failure(errno);
    if (!write_all(fd.get(), bytes) || ::fsync(fd.get()) != 0) return failure(errno);
    if (!temp) {
        std::expected<TemporaryName, int> linked =
            TemporaryName::make(folder, [&](const char* path) { return link_unnamed(fd.get(), path); });
        if (!linked) return failure(linked.error());
        temp.emplace(std::move(*linked));
    }
    if (!fd.close() || ::rename(temp->path().c_str(), name.c_str()) != 0) return failure(errno);
    temp->kept();
    return {};
}

}  // namespace

std::expected<void, std::string> replace_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                              TemporaryFile temporary) {
    struct stat target {};
    const bool exists = ::stat(path.c_str(), &target) == 0;
    if (!exists && errno != ENOENT) return failure(errno);
    if (exists && S_ISDIR(target.st_mode)) return failure(EISDIR);
    if (exists && !S_ISREG(target.st_mode)) return write_into(path, bytes, false);
    const std::expected<std::filesystem::path, int> name = final_name(path);
    if (!name) return failure(name.error());
    if (!exists) return replace_name(*name, bytes, std::nullopt, temporary);
    // Some links lead to a file without naming it (the descriptors under
    // /proc, a deleted file): the file the path opens is then written in place.
    struct stat named {};
    if (::lstat(name->c_str(), &named) != 0 || named.st_dev != target.st_dev || named.st_ino != target.st_ino) {
        return write_into(path, bytes, true);
    }
    return replace_name(*name, bytes, target.st_mode & 07777, temporary);
}

}  // namespace quorbel::platform
