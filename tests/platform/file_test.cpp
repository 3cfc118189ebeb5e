/*
 * Exercises reading files by mapping and by copying, using real files, a FIFO, a device and /proc.
 * Both ways must give the same bytes, and a mapping must survive its file shrinking underneath it.
 * Opening a path is lenient, accepting special files and by default following links, whereas
 * read_regular_file refuses both. Failures come back as values to test, except for the stray
 * memory fault, which has to kill the process.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <string>

#include "support/temp_dir.h"

namespace quorbel::platform {
namespace {

// The explicit length keeps zero bytes, which the generated content contains.
std::string as_text(std::span<const std::uint8_t> bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(ReadOnlyFile, MapsAndReadsTheSameBytes) {
    const testing::TempDir dir;
    // The 17 extra bytes make the last page a partial one, so an end rounded to whole pages would
    // show up as a wrong length.
    std::string content(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 131 + 7);
    const auto path = dir.write("data.bin", content);

    auto file = ReadOnlyFile::open(path);
    ASSERT_TRUE(file) << file.error();
    EXPECT_EQ(file->length(), content.size());
    auto mapping = file->map();
    ASSERT_TRUE(mapping) << mapping.error();
    EXPECT_EQ(as_text(mapping->bytes()), content);

    std::vector<std::uint8_t> read{'x'};
    auto got = file->read_all(UINT64_MAX, read);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, content.size());
    EXPECT_EQ(read.front(), 'x') << "appends after what was there";
    EXPECT_EQ(as_text(std::span(read).subspan(1)), content);

    // The same open file was just read to its end, so getting its first ten bytes shows that
    // read_all starts from the beginning each time.
    std::vector<std::uint8_t> limited;
    EXPECT_EQ(file->read_all(10, limited), 10u);
    EXPECT_EQ(as_text(limited), content.substr(0, 10));
}

TEST(ReadOnlyFile, ReadsPastAReportedSizeThatIsTooSmall) {
    // The system reports 0 bytes for this file, yet reading it gives more.
    std::vector<std::uint8_t> out;
    auto got = read_regular_file("/proc/self/status", UINT64_MAX, out);
    ASSERT_TRUE(got) << got.error();
    EXPECT_GT(*got, 0u);
    // Searching backwards from position 0 can match only there, which makes this a starts-with
    // test.
    EXPECT_EQ(as_text(out).rfind("Name:", 0), 0u);
    std::vector<std::uint8_t> limited;
    EXPECT_EQ(read_regular_file("/proc/self/status", 3, limited), 3u);
}

// Touching a mapped page that lies wholly past the end of its file normally raises SIGBUS. Here
// the span keeps its full 1048576 bytes after the cut to 4096: byte 4095 still holds its 'q', and
// the bytes from 4096 on read as zero.
TEST(ReadOnlyFile, MappingOfAShrunkFileReadsZeros) {
    const testing::TempDir dir;
    const auto path = dir.write("data.bin", std::string(1u << 20, 'q'));
    auto file = ReadOnlyFile::open(path);
    ASSERT_TRUE(file);
    auto mapping = file->map();
    ASSERT_TRUE(mapping);
    EXPECT_FALSE(mapping->changed());
    ASSERT_EQ(::truncate(path.c_str(), 4096), 0);
    const std::span<const std::uint8_t> bytes = mapping->bytes();
    ASSERT_EQ(bytes.size(), 1u << 20);
    EXPECT_EQ(bytes[4095], 'q');
    EXPECT_EQ(bytes[4096], 0);
    EXPECT_EQ(bytes.back(), 0);
    EXPECT_TRUE(mapping->changed());
    // A second mapping of the same file has its own account.
    auto second = file->map();
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->changed());
    // The length is taken anew for each mapping, so this one covers the 4096 bytes left, not the
    // size at opening.
    EXPECT_EQ(second->bytes().size(), 4096u);
}

// A fault in memory no guard watches still ends the process, as it would
// without the guard's handler.
TEST(ReadOnlyFileDeathTest, FaultOutsideAGuardedMappingStillEndsTheProcess) {
    const testing::TempDir dir;
    const auto path = dir.write("other.bin", std::string(1u << 16, 'q'));
    auto file = ReadOnlyFile::open(path);
    // The mapping is a temporary that is gone after this statement, so none is left in the test
    // when the fault comes.
    ASSERT_TRUE(file && file->map());  // installs the handler
    // The block runs in a child process. It maps 65536 bytes directly, cuts the file to nothing
    // and reads byte 8192, now past the end; volatile keeps that read from being dropped.
    EXPECT_DEATH(
        {
            const int fd = ::open(path.c_str(), O_RDONLY);
            auto* raw =
                static_cast<volatile const std::uint8_t*>(::mmap(nullptr, 1u << 16, PROT_READ, MAP_PRIVATE, fd, 0));
            if (::ftruncate(::open(path.c_str(), O_RDWR), 0) != 0) std::abort();
            std::fprintf(stderr, "%d\n", raw[8192]);
        },
        "");
}

TEST(ReadOnlyFile, MissingFileCarriesTheSystemText) {
    const testing::TempDir dir;
    auto file = ReadOnlyFile::open(dir.path() / "absent");
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error(), "No such file or directory");
}

TEST(ReadOnlyFile, EmptyAndSpecialFilesHaveNoMappableLength) {
    const testing::TempDir dir;
    const auto empty = dir.write("empty", "");
    auto file = ReadOnlyFile::open(empty);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->length(), 0u);
    // An empty file opens and has length 0, yet map must fail: mmap rejects a length of zero.
    EXPECT_FALSE(file->map());

    // A FIFO without a writer: opening must not wait, and it has no length.
    const auto fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto pipe = ReadOnlyFile::open(fifo);
    ASSERT_TRUE(pipe) << pipe.error();
    EXPECT_FALSE(pipe->length());
    std::vector<std::uint8_t> out;
    // Opening the FIFO succeeded above, so the refusal here comes from read_regular_file's own
    // demand for a regular file.
    EXPECT_FALSE(read_regular_file(fifo, UINT64_MAX, out));

    auto null_device = ReadOnlyFile::open("/dev/null");
    ASSERT_TRUE(null_device);
    EXPECT_FALSE(null_device->length());
}

TEST(ReadOnlyFile, RegularReadRefusesLinks) {
    const testing::TempDir dir;
    const auto target = dir.write("target", "bytes");
    std::filesystem::create_symlink(target, dir.path() / "link");
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(read_regular_file(dir.path() / "link", UINT64_MAX, out));
    // A refused read leaves the output untouched, so the same vector can serve the next call.
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(read_regular_file(target, UINT64_MAX, out), 5u);
    // Following the link is the caller's choice when it opens a path itself.
    EXPECT_TRUE(ReadOnlyFile::open(dir.path() / "link"));
    EXPECT_FALSE(ReadOnlyFile::open(dir.path() / "link", Links::DoNotFollow));
}

}  // namespace
}  // namespace quorbel::platform
