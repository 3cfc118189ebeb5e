/*
 * Runs the folder code on real temporary directories. walk_folder lists the files, collect_folder
 * joins the contents of those it keeps into one buffer with a named span for each, and
 * describe_folder summarises the spans. The tests fix the name order, the skipped entries, the
 * choice of main executable and the limits on depth and file count.
 */
#include "analysis/formats/folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <fstream>

#include "support/temp_dir.h"

namespace quorbel::analysis {
namespace {

using testing::TempDir;

std::vector<std::string> span_names(const FolderBundle& bundle) {
    std::vector<std::string> names;
    for (const RegionSpan& span : bundle.files) names.push_back(span.name);
    return names;
}

TEST(FolderNames, SortByBytesWithPrefixesFirst) {
    struct Case {
        std::string a, b;
        bool before;
    };
    // Bytes decide, so B (0x42) precedes a (0x61), and é, which starts with 0xC3, follows z. Equal
    // names must compare false, as a sort's comparator requires.
    const Case cases[] = {
        {"B", "a", true},        {"a", "B", false},       {"ab", "abc", true}, {"abc", "ab", false},
        {"z", "\xc3\xa9", true}, {"same", "same", false}, {"", "a", true},
    };
    for (const Case& c : cases) EXPECT_EQ(compare_file_names({c.a}, {c.b}), c.before) << c.a << " vs " << c.b;
}

TEST(CollectFolder, FilesInNameOrderWithKindsAndSubfoldersWhereTheySort) {
    const TempDir dir;
    dir.write("App.exe", "MZ-app");
    dir.write("lib/Tools.dll", "tools");
    dir.write("README.md", "# readme");
    dir.write("data.dat", "MZ in disguise");
    // A single M is only half of the MZ signature, so this file has to stay text.
    dir.write("m.txt", "M");
    // The literal is split because E is a hex digit and would otherwise be read as part of the
    // \x7f escape.
    dir.write("elf.bin",
              "\x7f"
              "ELF....");

    auto bundle = collect_folder(dir.path());
    ASSERT_TRUE(bundle) << bundle.error();
    EXPECT_EQ(span_names(*bundle),
              (std::vector<std::string>{"App.exe", "README.md", "data.dat", "elf.bin", "lib/Tools.dll", "m.txt"}));
    // data.dat is code for its MZ start despite its extension, while lib/Tools.dll is code
    // although its content has no signature.
    const std::vector<RegionKind> kinds = {RegionKind::Code, RegionKind::Text, RegionKind::Code,
                                           RegionKind::Code, RegionKind::Code, RegionKind::Text};
    std::uint64_t offset = 0;
    for (std::size_t i = 0; i < bundle->files.size(); ++i) {
        const RegionSpan& span = bundle->files[i];
        EXPECT_EQ(span.kind, kinds[i]) << span.name;
        // Each span starts where the one before ended, with no gap or overlap, and the check after
        // the loop shows that they reach the end of the buffer.
        EXPECT_EQ(span.offset, offset) << "spans tile the bytes";
        offset += span.size;
    }
    EXPECT_EQ(offset, bundle->bytes.size());
    // The 6 bytes of App.exe are followed directly by the 8 of README.md, with no separator.
    EXPECT_EQ(std::string(bundle->bytes.begin(), bundle->bytes.begin() + 14), "MZ-app# readme");
    ASSERT_TRUE(bundle->main_executable);
    EXPECT_EQ(bundle->main_executable->start, 0u);
    // The range is half open: App.exe fills bytes 0 to 5 of the joined buffer.
    EXPECT_EQ(bundle->main_executable->end, 6u);

    const FormatInfo info = describe_folder(bundle->files);
    EXPECT_EQ(info.kind, FileKind::Folder);
    EXPECT_EQ(info.description, "application folder (6 files)");
    EXPECT_EQ(info.regions.size(), 6u);
    EXPECT_FALSE(info.entry_offset);
    EXPECT_TRUE(info.libraries.empty());
}

TEST(CollectFolder, MainExecutableIsTheLargestExeAndTheFirstOfEqualOnes) {
    struct Case {
        // The sizes of the two files, then the expected range in the joined bytes. Sizes 4 and 6
        // make b.EXE the main one at 4 to 10; with 5 and 5 the tie goes to a.exe at 0 to 5.
        std::uint64_t first, second, start, end;
    };
    // a.exe comes first, then b.EXE (extension case does not matter).
    for (const Case c : {Case{4, 6, 4, 10}, Case{6, 4, 0, 6}, Case{5, 5, 0, 5}}) {
        const TempDir dir;
        dir.write("a.exe", std::string(c.first, 'a'));
        dir.write("b.EXE", std::string(c.second, 'b'));
        auto bundle = collect_folder(dir.path());
        ASSERT_TRUE(bundle);
        ASSERT_TRUE(bundle->main_executable);
        EXPECT_EQ(bundle->main_executable->start, c.start);
        EXPECT_EQ(bundle->main_executable->end, c.end);
    }
}

TEST(CollectFolder, SkipsLinksSpecialFilesEmptyFilesAndOversizedFiles) {
    // The link targets live in a folder of their own, so their content can get into the bundle
    // only through a followed link.
    const TempDir outside;
    outside.write("secret/file.txt", "outside");
    const TempDir dir;
    dir.write("kept.txt", "kept");
    dir.write("empty.txt", "");
    std::filesystem::create_directory_symlink(outside.path() / "secret", dir.path() / "linked");
    std::filesystem::create_symlink(outside.path() / "secret/file.txt", dir.path() / "linked.txt");
    // Opening a FIFO for reading normally blocks until a writer appears, so a collector that tried
    // to read it would hang here.
    ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
    // Sparse: reported as 4 GiB, never read, and a later small file still fits.
    { std::ofstream huge(dir.path() / "a-huge.bin", std::ios::binary); }
    std::filesystem::resize_file(dir.path() / "a-huge.bin", std::uint64_t{4} << 30);
    dir.write("z.txt", "last");

    auto bundle = collect_folder(dir.path());
    ASSERT_TRUE(bundle) << bundle.error();
    EXPECT_EQ(span_names(*bundle), (std::vector<std::string>{"kept.txt", "z.txt"}));
    EXPECT_EQ(describe_folder(bundle->files).description, "application folder (2 files)");
}

TEST(CollectFolder, UnreadableFileIsSkipped) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser from reading";
    const TempDir dir;
    dir.write("a.txt", "readable");
    const auto locked = dir.write("b.txt", "locked");
    // The file can still be listed and its size read, since those need rights on the folder only;
    // opening it is what fails.
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    auto bundle = collect_folder(dir.path());
    ASSERT_TRUE(bundle);
    EXPECT_EQ(span_names(*bundle), (std::vector<std::string>{"a.txt"}));
}

TEST(CollectFolder, NothingReadableIsAnError) {
    const TempDir dir;
    EXPECT_EQ(collect_folder(dir.path()).error(), "the folder contains no readable files");
    dir.write("empty-a", "");
    dir.write("sub/empty-b", "");
    EXPECT_EQ(collect_folder(dir.path()).error(), "the folder contains no readable files");
    // A path that does not exist ends in the same error as an empty folder, not in an exception.
    EXPECT_EQ(collect_folder(dir.path() / "absent").error(), "the folder contains no readable files");
}

TEST(WalkFolder, ReadsSeventeenLevelsOfNesting) {
    const TempDir dir;
    std::filesystem::path level;
    // File f0 lies in the root and each further one a folder deeper, down to f19. The walk reads
    // depths 0 to 16, so f17 to f19 are not found.
    for (int depth = 0; depth < 20; ++depth) {
        dir.write(level / ("f" + std::to_string(depth)), "x");
        level /= "d";
    }
    std::vector<WalkedFile> found;
    walk_folder(dir.path(), dir.path(), 0, found);
    ASSERT_EQ(found.size(), 17u);
    // At each level the folder d sorts before the file f, so the deepest file comes first and the
    // root's own file last.
    EXPECT_EQ(found.front().relative_name, "d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/f16");
    EXPECT_EQ(found.back().relative_name, "f0");
    EXPECT_EQ(found.back().size, 1u);
}

TEST(WalkFolder, StopsAtTwentyThousandFiles) {
    const TempDir dir;
    // Three folders of 7000 files make 21000, which is 1000 over the limit. The zero-padded names
    // make name order equal to number order.
    for (int folder = 0; folder < 3; ++folder)
        for (int i = 0; i < 7000; ++i)
            dir.write(std::filesystem::path("d" + std::to_string(folder)) / fmt::format("{:04}", i), "x");
    std::vector<WalkedFile> found;
    walk_folder(dir.path(), dir.path(), 0, found);
    ASSERT_EQ(found.size(), FOLDER_MAX_FILES);
    // d0 and d1 use up 14000 of the 20000 places, which leaves 6000 for d2: 0000 to 5999.
    EXPECT_EQ(found.back().relative_name, "d2/5999");
}

}  // namespace
}  // namespace quorbel::analysis
