// A file is written whole or not at all: the target ends as the complete new
// file or as it was, whatever kind of thing it is, and no temporary file is
// left beside it after a failure or when the process ends mid-write. Every
// case runs with the unnamed temporary file and with the named one that file
// systems without unnamed files get.
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "support/temp_dir.h"

namespace quorbel::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using Bytes = std::vector<std::uint8_t>;

constexpr TemporaryFile TEMPORARIES[] = {TemporaryFile::Unnamed, TemporaryFile::Named};

const char* name_of(TemporaryFile temporary) { return temporary == TemporaryFile::Unnamed ? "unnamed" : "named"; }

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

Bytes bytes_of(std::size_t n) {
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
    return bytes;
}

std::string text_of(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

struct stat status_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

mode_t bits_of(const fs::path& path) { return status_of(path).st_mode & 07777; }

mode_t new_file_bits() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

fs::path write_file(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

fs::path with_bits(const fs::path& path, mode_t bits) {
    EXPECT_EQ(::chmod(path.c_str(), bits), 0);
    return path;
}

// The reading end of a FIFO, open before the write starts; reads on a thread
// of its own until it has `keep` bytes or the writer is gone, then closes.
class FifoReader {
public:
    FifoReader(const fs::path& fifo, std::size_t keep) : fd_(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK)) {
        EXPECT_GE(fd_, 0);
        thread_ = std::thread([this, keep] {
            char buffer[4096];
            while (got_.size() < keep) {
                pollfd wait{fd_, POLLIN, 0};
                if (::poll(&wait, 1, 60'000) <= 0) break;
                const ssize_t n = ::read(fd_, buffer, std::min(sizeof buffer, keep - got_.size()));
                if (n < 0 && errno == EAGAIN) continue;
                if (n <= 0) break;
                got_.append(buffer, static_cast<std::size_t>(n));
            }
            ::close(fd_);
        });
    }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;
    ~FifoReader() { got(); }

    const std::string& got() {
        if (thread_.joinable()) thread_.join();
        return got_;
    }

private:
    int fd_;
    std::thread thread_;
    std::string got_;
};

TEST(AtomicFile, EachKindOfTargetEndsAsItShould) {
    const Bytes bytes = bytes_of(300'000);  // more than a pipe holds
    const std::string text = text_of(bytes);
    const std::string long_name = std::string(246, 'n') + ".png";
    std::optional<FifoReader> reader;

    struct Case {
        const char* what;
        // Makes the target in the folder and returns the path written to.
        std::function<fs::path(const fs::path& dir)> make;
        const char* error;  // nullptr: the write succeeds
        // What must be on disk afterwards.
        std::function<void(const fs::path& dir)> check;
    };
    const Case cases[] = {
        {"no file yet", [](const fs::path& dir) { return dir / "art.png"; }, nullptr,
         [&](const fs::path& dir) {
             EXPECT_EQ(read_text(dir / "art.png"), text);
             EXPECT_EQ(bits_of(dir / "art.png"), new_file_bits());
             EXPECT_EQ(names_in(dir), std::vector<std::string>{"art.png"});
         }},
        {"a regular file of mode 0600",
         [](const fs::path& dir) { return with_bits(write_file(dir / "art.png", "the earlier export"), 0600); },
         nullptr,
         [&](const fs::path& dir) {
             EXPECT_EQ(read_text(dir / "art.png"), text);
             EXPECT_EQ(bits_of(dir / "art.png"), 0600u);
             EXPECT_EQ(names_in(dir), std::vector<std::string>{"art.png"});
         }},
        // links/art.png -> ../hop.png -> /abs/real.png: relative and absolute links.
        {"a chain of symbolic links to a file",
         [](const fs::path& dir) {
             with_bits(write_file(dir / "real.png", "the earlier export"), 0640);
             fs::create_symlink(dir / "real.png", dir / "hop.png");
             fs::create_directory(dir / "links");
             fs::create_symlink("../hop.png", dir / "links" / "art.png");
             return dir / "links" / "art.png";
         },
         nullptr,
         [&](const fs::path& dir) {
             EXPECT_EQ(read_text(dir / "real.png"), text);
             EXPECT_EQ(bits_of(dir / "real.png"), 0640u);
             EXPECT_EQ(fs::read_symlink(dir / "links" / "art.png"), "../hop.png");
             EXPECT_EQ(fs::read_symlink(dir / "hop.png"), dir / "real.png");
             EXPECT_EQ(names_in(dir), (std::vector<std::string>{"hop.png", "links", "real.png"}));
             EXPECT_EQ(names_in(dir / "links"), std::vector<std::string>{"art.png"});
         }},
        {"a dangling symbolic link",
         [](const fs::path& dir) {
             fs::create_symlink("made.png", dir / "art.png");
             return dir / "art.png";
         },
         nullptr,
         [&](const fs::path& dir) {
             EXPECT_EQ(fs::read_symlink(dir / "art.png"), "made.png");
             EXPECT_EQ(read_text(dir / "made.png"), text);
             EXPECT_EQ(names_in(dir), (std::vector<std::string>{"art.png", "made.png"}));
         }},
        {"a loop of symbolic links",
         [](const fs::path& dir) {
             fs::create_symlink("b.png", dir / "a.png");
             fs::create_symlink("a.png", dir / "b.png");
             return dir / "a.png";
         },
         "Too many levels of symbolic links",
         [&](const fs::path& dir) {
             EXPECT_EQ(fs::read_symlink(dir / "a.png"), "b.png");
             EXPECT_EQ(names_in(dir), (std::vector<std::string>{"a.png", "b.png"}));
         }},
        {"a FIFO with a reader",
         [&](const fs::path& dir) {
             EXPECT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
             reader.emplace(dir / "pipe", bytes.size() + 1);
             return dir / "pipe";
         },
         nullptr,
         [&](const fs::path& dir) {
             EXPECT_EQ(reader->got(), text);
             EXPECT_TRUE(S_ISFIFO(status_of(dir / "pipe").st_mode));
             EXPECT_EQ(names_in(dir), std::vector<std::string>{"pipe"});
         }},
        // The reader leaves while the writer waits for room: a broken pipe,
        // reported, which must not end this process.
        {"a FIFO whose reader leaves mid-write",
         [&](const fs::path& dir) {
             EXPECT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
             reader.emplace(dir / "pipe", 4096);
             return dir / "pipe";
         },
         "Broken pipe",
         [&](const fs::path& dir) {
             EXPECT_EQ(reader->got(), text.substr(0, 4096));
             EXPECT_EQ(names_in(dir), std::vector<std::string>{"pipe"});
         }},
        // Fails at once instead of waiting for a reader that may never come.
        {"a FIFO without a reader",
         [](const fs::path& dir) {
             EXPECT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
             return dir / "pipe";
         },
         "No such device or address",
         [](const fs::path& dir) {
             EXPECT_TRUE(S_ISFIFO(status_of(dir / "pipe").st_mode));
             EXPECT_EQ(names_in(dir), std::vector<std::string>{"pipe"});
         }},
        {"a folder",
         [](const fs::path& dir) {
             fs::create_directory(dir / "taken.png");
             return dir / "taken.png";
         },
         "Is a directory",
         [](const fs::path& dir) {
             EXPECT_TRUE(fs::is_directory(dir / "taken.png"));
             EXPECT_TRUE(fs::is_empty(dir / "taken.png"));
             EXPECT_EQ(names_in(dir), std::vector<std::string>{"taken.png"});
         }},
        {"a 250-byte file name", [&](const fs::path& dir) { return dir / long_name; }, nullptr,
         [&](const fs::path& dir) {
             EXPECT_EQ(read_text(dir / long_name), text);
             EXPECT_EQ(names_in(dir), std::vector<std::string>{long_name});
         }},
        {"a missing folder", [](const fs::path& dir) { return dir / "absent" / "art.png"; },
         "No such file or directory", [](const fs::path& dir) { EXPECT_TRUE(fs::is_empty(dir)); }},
        {"a file in place of the folder",
         [](const fs::path& dir) { return write_file(dir / "plain.txt", "not a folder") / "art.png"; },
         "Not a directory",
         [](const fs::path& dir) {
             EXPECT_EQ(read_text(dir / "plain.txt"), "not a folder");
             EXPECT_EQ(names_in(dir), std::vector<std::string>{"plain.txt"});
         }},
    };
    for (const TemporaryFile temporary : TEMPORARIES) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + name_of(temporary) + " temporary file");
            const TempDir dir;
            const fs::path target = c.make(dir.path());
            const std::expected<void, std::string> written = replace_file(target, bytes, temporary);
            if (c.error) {
                ASSERT_FALSE(written);
                EXPECT_EQ(written.error(), c.error);
            } else {
                EXPECT_TRUE(written) << written.error();
            }
            c.check(dir.path());
            reader.reset();
        }
    }
}

// Devices are written into and stay what they are: one discards, one is full.
TEST(AtomicFile, ADeviceIsWrittenIntoAndNeverReplaced) {
    for (const TemporaryFile temporary : TEMPORARIES) {
        SCOPED_TRACE(name_of(temporary));
        const TempDir dir;
        const fs::path null = dir.path() / "null";
        const fs::path full = dir.path() / "full";
        if (::mknod(null.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0 ||
            ::mknod(full.c_str(), S_IFCHR | 0666, ::makedev(1, 7)) != 0) {
            GTEST_SKIP() << "making devices needs root";
        }
        EXPECT_TRUE(replace_file(null, bytes_of(100'000), temporary));
        const std::expected<void, std::string> on_full = replace_file(full, bytes_of(100'000), temporary);
        ASSERT_FALSE(on_full);
        EXPECT_EQ(on_full.error(), "No space left on device");
        for (const auto& [device, minor] : {std::pair{null, 3u}, std::pair{full, 7u}}) {
            const struct stat st = status_of(device);
            EXPECT_TRUE(S_ISCHR(st.st_mode)) << device;
            EXPECT_EQ(::minor(st.st_rdev), minor) << device;
        }
        EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"full", "null"}));
    }
}

// The child's files may not grow past this, so its write breaks off partway
// with SIGXFSZ, which each test handles in its own way.
constexpr rlim_t FILE_LIMIT = 65'536;
constexpr std::size_t WRITTEN = 1'000'000;

// Runs body in a child process under the file limit, with on_limit as the
// action for SIGXFSZ; returns the child's wait status.
int in_limited_child(void (*on_limit)(int), const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, on_limit);
        const rlimit cap{FILE_LIMIT, FILE_LIMIT};
        ::setrlimit(RLIMIT_FSIZE, &cap);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

TEST(AtomicFile, AWriteThatFailsPartwayLeavesTheOldFileAndNoTemporary) {
    for (const TemporaryFile temporary : TEMPORARIES) {
        SCOPED_TRACE(name_of(temporary));
        const TempDir dir;
        const fs::path target = dir.write("art.png", "the earlier export");
        const int status =
            in_limited_child(SIG_IGN, [&] { return replace_file(target, bytes_of(WRITTEN), temporary) ? 0 : 3; });
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 3);
        EXPECT_EQ(read_text(target), "the earlier export");
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"art.png"});
    }
}

TEST(AtomicFile, AProcessEndingMidWriteLeavesTheOldFileAndNoTemporary) {
    struct Case {
        TemporaryFile temporary;
        void (*on_limit)(int);
        int ends_by;
    };
    // An unnamed file vanishes however the process ends; a named one is
    // removed by the terminating signals' handlers.
    const Case cases[] = {
        {TemporaryFile::Unnamed, SIG_DFL, SIGXFSZ},
        {TemporaryFile::Unnamed, [](int) { ::raise(SIGTERM); }, SIGTERM},
        {TemporaryFile::Named, [](int) { ::raise(SIGTERM); }, SIGTERM},
        {TemporaryFile::Named, [](int) { ::raise(SIGINT); }, SIGINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(name_of(c.temporary)) + ", ending by " + ::strsignal(c.ends_by));
        const TempDir dir;
        const fs::path target = dir.write("art.png", "the earlier export");
        const int status = in_limited_child(c.on_limit, [&] {
            remove_temporary_files_on_signals();
            return replace_file(target, bytes_of(WRITTEN), c.temporary) ? 0 : 3;
        });
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), c.ends_by);
        EXPECT_EQ(read_text(target), "the earlier export");
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"art.png"});
    }
}

std::atomic<bool> writer_held{false};

// A process that leaves at once while another thread is still writing (the
// window closing during an export) removes the named file first.
TEST(AtomicFile, LeavingWithAWriteInFlightRemovesItsNamedFile) {
    const TempDir dir;
    const fs::path target = dir.write("art.png", "the earlier export");
    // The writer is held inside its write, its named file on disk.
    const auto hold = [](int) {
        writer_held.store(true);
        for (;;) ::pause();
    };
    const int status = in_limited_child(hold, [&] {
        std::thread([&] { (void)replace_file(target, bytes_of(WRITTEN), TemporaryFile::Named); }).detach();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!writer_held.load()) {
            if (std::chrono::steady_clock::now() > deadline) return 4;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const bool in_flight = names_in(dir.path()).size() == 2;
        remove_temporary_files();
        return in_flight ? 0 : 5;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "4: the writer never reached the limit; 5: no named file was in flight";
    EXPECT_EQ(read_text(target), "the earlier export");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"art.png"});
}

}  // namespace
}  // namespace quorbel::platform
