// The export's file is written whole or not at all: a failure at any point,
// or the process ending mid-write, leaves the target as it was and no
// temporary file beside it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "main/export_file.h"
#include "support/temp_dir.h"

namespace quorbel::main {
namespace {

using testing::TempDir;

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::uint8_t> bytes_of(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
    return bytes;
}

TEST(ExportFile, CreatesOrReplacesTheTargetWholeAndKeepsItsPermissions) {
    TempDir dir;
    const auto target = dir.path() / "art.png";
    ASSERT_TRUE(write_file_replacing(target, bytes_of(100'000)));
    EXPECT_EQ(std::filesystem::file_size(target), 100'000u);

    std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_TRUE(write_file_replacing(target, bytes_of(10)));
    EXPECT_EQ(std::filesystem::file_size(target), 10u);
    EXPECT_EQ(std::filesystem::status(target).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"art.png"});
}

TEST(ExportFile, AFolderThatCannotTakeTheFileGivesTheSystemsWordsAndNothingIsMade) {
    TempDir dir;
    const auto file = dir.write("plain.txt", "not a folder");
    const auto missing = write_file_replacing(dir.path() / "absent" / "art.png", bytes_of(10));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "No such file or directory");
    const auto under_file = write_file_replacing(file / "art.png", bytes_of(10));
    ASSERT_FALSE(under_file);
    EXPECT_EQ(under_file.error(), "Not a directory");
    // A folder in the target's place cannot be replaced by a file.
    std::filesystem::create_directory(dir.path() / "taken.png");
    EXPECT_FALSE(write_file_replacing(dir.path() / "taken.png", bytes_of(10)));
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"plain.txt", "taken.png"}));
}

// Runs the write in a child process limited to `limit` bytes per file, so
// the write breaks off partway; `die` lets the limit's signal end the child
// mid-write instead of failing the write.
int write_in_limited_child(const std::filesystem::path& target, std::size_t size, rlim_t limit, bool die) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, die ? SIG_DFL : SIG_IGN);
        const rlimit cap{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &cap);
        const bool ok = write_file_replacing(target, bytes_of(size)).has_value();
        ::_exit(ok ? 0 : 3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

TEST(ExportFile, AWriteThatFailsPartwayLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    const auto target = dir.write("art.png", "the earlier export");
    const int status = write_in_limited_child(target, 1'000'000, 65'536, false);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(read_text(target), "the earlier export");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"art.png"});
}

TEST(ExportFile, AProcessEndingMidWriteLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    const auto target = dir.write("art.png", "the earlier export");
    const int status = write_in_limited_child(target, 1'000'000, 65'536, true);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(read_text(target), "the earlier export");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"art.png"});
}

}  // namespace
}  // namespace quorbel::main
