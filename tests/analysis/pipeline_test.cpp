/*
 * Runs the whole analysis through analyze_path and analyze_bytes and checks the resulting Genome,
 * the error texts and the progress reports. Inputs are mostly written into a TempDir, which has to
 * outlive the calls that read them, and a Recorder collects what the progress callback receives.
 * Between them the tests enter by mapped file, file read whole, bytes in memory, folder and link.
 * Some of them rely on Linux paths under /proc and /sys.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tbb/global_control.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "analysis/analysis.h"
#include "analysis/analysis_json.h"
#include "analysis/formats/builders/pe_builder.h"
#include "analysis/formats/describe_file.h"
#include "analysis/identity.h"
#include "analysis/sha256.h"
#include "common/hash.h"
#include "support/temp_dir.h"

namespace quorbel::analysis {
namespace {

using testing::TempDir;

struct Report {
    float fraction;
    std::string stage;
    std::thread::id thread;
};

struct Recorder {
    std::vector<Report> reports;
    // The callback keeps a pointer to this recorder, which therefore has to stay alive and in
    // place while the callback can run. The stage is copied because a string_view does not own its
    // text.
    ProgressFn fn() {
        return [this](float f, std::string_view s) {
            reports.push_back({f, std::string(s), std::this_thread::get_id()});
        };
    }
};

// A few MiB of varied content, so that every parallel loop splits its work.
std::string mixed_content(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint64_t state = 7;
    for (std::size_t i = 0; i < size; ++i) {
        // Blocks of 5000 bytes cycle through four kinds: pseudo-random, readable text, a copy of
        // the random block two before, and zeros left from the initial fill. The state carries on
        // from one random block to the next, starting at a fixed value, so each run gives the same
        // bytes.
        const std::size_t block = i / 5000;
        if (block % 4 == 0) {
            state = splitmix64(state);
            bytes[i] = static_cast<char>(state);
        } else if (block % 4 == 1) {
            // The literal has 29 characters, so the index never reaches its terminator.
            bytes[i] = "some readable text, repeated "[i % 29];
        } else if (block % 4 == 2) {
            // First reached at i = 10000, so the index starts at 0 and cannot go below it.
            bytes[i] = bytes[i - 10000];
        }
    }
    return bytes;
}

TEST(AnalyzePath, ErrorTexts) {
    const TempDir dir;
    const auto empty = dir.write("empty.bin", "");
    const auto fifo = dir.path() / "fifo";
    // Opening a FIFO for reading normally waits for a writer, and none comes here, so a plain
    // blocking open would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir.path() / "empty-folder");
    dir.write("folder-of-empties/a", "");

    struct Case {
        std::filesystem::path path;
        std::string error;
    };
    const Case cases[] = {
        {dir.path() / "absent", "cannot open file: No such file or directory"},
        {empty, "the file is empty"},
        // Neither has a length to read; a FIFO without writer must not hang.
        {"/dev/null", "the file is empty"},
        {fifo, "the file is empty"},
        {dir.path() / "empty-folder", "the folder contains no readable files"},
        {dir.path() / "folder-of-empties", "the folder contains no readable files"},
    };
    for (const Case& c : cases) {
        const auto genome = analyze_path(c.path, {});
        ASSERT_FALSE(genome) << c.path;
        EXPECT_EQ(genome.error(), c.error) << c.path;
    }

    Recorder recorder;
    const auto genome = analyze_bytes("x", {}, FolderPart{}, recorder.fn());
    ASSERT_FALSE(genome);
    EXPECT_EQ(genome.error(), "the file is empty");
    EXPECT_TRUE(recorder.reports.empty()) << "nothing is reported before the check";
}

TEST(AnalyzePath, FileThatCannotBeMappedIsReadWhole) {
    // A kernel attribute file: reported as 4096 bytes, not mappable, and
    // holding a few bytes of text.
    const std::filesystem::path path = "/sys/devices/system/cpu/online";
    auto file = platform::ReadOnlyFile::open(path);
    // Skips where the attribute is absent or can be mapped after all, since the path that reads
    // the file whole would then go untested.
    if (!file || file->map()) GTEST_SKIP() << "needs a file the system cannot map";
    std::vector<std::uint8_t> content;
    ASSERT_TRUE(file->read_all(UINT64_MAX, content));
    const auto genome = analyze_path(path, {});
    ASSERT_TRUE(genome) << genome.error();
    // The length counts the bytes that were read, not the 4096 that the system reports.
    EXPECT_EQ(genome->length, content.size());
    EXPECT_EQ(genome->sha256, sha256_digest(content));
}

// Whether any mapping of the process shows the path.
bool mapped_in_process(const std::filesystem::path& path) {
    // Linux lists the mappings of the process line by line together with the mapped file's path,
    // so searching each line for the path is enough.
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(path.native()) != std::string::npos) return true;
    return false;
}

// A file cut short while it is analysed: the pages it lost read as zeros,
// the analysis ends with an error, the process lives and the mapping is gone.
TEST(AnalyzePath, FileThatShrinksWhileReadGivesAnError) {
    const TempDir dir;
    const auto path = dir.write("shrinking.bin", mixed_content(16u << 20));
    // Taken before the call, as the count has to return to this value and not necessarily to zero.
    const std::size_t watched = platform::MappingGuard::watched();
    const auto genome = analyze_path(path, [&](float, std::string_view stage) {
        // Cuts the file from 16 MiB to 4096 bytes when hashing is announced, so the pages vanish
        // under a running analysis. The lambda must return void, because a failing ASSERT leaves
        // it with a plain return.
        if (stage == "hashing") {
            ASSERT_EQ(::truncate(path.c_str(), 4096), 0);
        }
    });
    ASSERT_FALSE(genome);
    EXPECT_EQ(genome.error(), "the file changed while it was read");
    EXPECT_EQ(platform::MappingGuard::watched(), watched);
    EXPECT_FALSE(mapped_in_process(path));

    // What is left of the file is read as it now is.
    const auto again = analyze_path(path, {});
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again->length, 4096u);
}

TEST(AnalyzePath, OneByteFile) {
    const TempDir dir;
    const auto genome = analyze_path(dir.write("one.txt", "A"), {});
    ASSERT_TRUE(genome) << genome.error();
    EXPECT_EQ(genome->source_name, "one.txt");
    EXPECT_EQ(genome->length, 1u);
    EXPECT_EQ(genome->windows.size(), 1u);
    EXPECT_EQ(genome->window_size, 1.0);
    EXPECT_EQ(genome->chunk_histograms.size(), 1u);
    EXPECT_EQ(genome->regions.size(), 1u);
    EXPECT_EQ(genome->head_bytes, std::vector<std::uint8_t>{'A'});
    EXPECT_TRUE(genome->strings.empty());
    EXPECT_TRUE(genome->repeats.empty());
    EXPECT_EQ(genome->histogram['A'], 1u);
    const std::uint8_t a = 'A';
    EXPECT_EQ(genome->sha256, sha256_digest(std::span(&a, 1)));
    EXPECT_EQ(genome->digest_seed, digest_seed(genome->sha256));
    // Without a product the identity is made from the stem and the kind and not from the content;
    // digest_seed is the one that follows the digest.
    EXPECT_EQ(genome->identity_seed, identity_seed("stem:one|Text|"));
    EXPECT_FALSE(genome->entry_offset);
    EXPECT_TRUE(genome->entry_bytes.empty());
}

TEST(AnalyzePath, ProgressStagesInOrderOnTheCallingThread) {
    const TempDir dir;
    const auto file = dir.write("app/main.bin", mixed_content(300'000));
    dir.write("app/readme.txt", "read me first, please");
    const std::vector<std::pair<float, std::string>> file_stages = {{0.05f, "hashing"},
                                                                    {0.20f, "measuring entropy"},
                                                                    {0.35f, "reading structure"},
                                                                    {0.50f, "reading strings"},
                                                                    {0.62f, "finding recurring sequences"},
                                                                    {0.95f, "composing genome"},
                                                                    {1.0f, "done"}};
    std::vector<std::pair<float, std::string>> folder_stages = file_stages;
    // A folder passes through the same stages as a file, after one more at the front.
    folder_stages.insert(folder_stages.begin(), {0.02f, "collecting folder"});

    for (const auto& [path, expected] : {std::pair{file, file_stages}, std::pair{dir.path() / "app", folder_stages}}) {
        Recorder recorder;
        ASSERT_TRUE(analyze_path(path, recorder.fn()));
        std::vector<std::pair<float, std::string>> got;
        for (const Report& r : recorder.reports) {
            got.emplace_back(r.fraction, r.stage);
            EXPECT_EQ(r.thread, std::this_thread::get_id()) << r.stage;
        }
        // Compares names, fractions and order exactly, so a stage that is left out or reported
        // twice fails as well.
        EXPECT_EQ(got, expected) << path;
    }
}

TEST(AnalyzePath, SameBytesGiveTheSameGenomeWithAnyPoolSize) {
    const TempDir dir;
    const auto path = dir.write("mixed.dat", mixed_content(6'000'000));
    const auto first = analyze_path(path, {});
    ASSERT_TRUE(first);
    const std::string json = genome_json(*first);
    EXPECT_EQ(genome_json(*analyze_path(path, {})), json);
    {
        // Holds TBB to one thread until the block ends. A result that depended on how the work was
        // split would show up as different JSON.
        const tbb::global_control one_thread(tbb::global_control::max_allowed_parallelism, 1);
        EXPECT_EQ(genome_json(*analyze_path(path, {})), json);
    }
    // The bytes alone decide, whether mapped or handed over in memory.
    const std::string bytes = mixed_content(6'000'000);
    // Passes the same name as the file's, because the name is part of the genome being compared.
    const auto in_memory = analyze_bytes(
        "mixed.dat", std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), {}, {});
    EXPECT_EQ(genome_json(*in_memory), json);
}

TEST(AnalyzePath, FolderGenome) {
    const TempDir dir;
    dir.write("My Tool/bin/tool.dat", mixed_content(100'000));
    dir.write("My Tool/README.md", std::string(5000, 'r'));
    dir.write("My Tool/data/zeros.bin", std::string(70'000, '\0'));
    const auto genome = analyze_path(dir.path() / "My Tool", {});
    ASSERT_TRUE(genome) << genome.error();
    EXPECT_EQ(genome->source_name, "My Tool");
    EXPECT_EQ(genome->kind, FileKind::Folder);
    EXPECT_EQ(genome->description, "application folder (3 files)");
    // The sum of the three files: 100,000 + 5,000 + 70,000.
    EXPECT_EQ(genome->length, 175'000u);
    EXPECT_FALSE(genome->entry_offset);
    // For the stem the folder name is lowercased and loses its space: My Tool gives mytool.
    EXPECT_EQ(genome->identity_seed, identity_seed("stem:mytool|Folder|"));
    ASSERT_FALSE(genome->regions.empty());
    // README.md was written second but comes first, so regions do not follow the order of writing.
    EXPECT_EQ(genome->regions.front().name, "README.md");

    // Every window names the region that holds its nominal centre.
    for (std::size_t i = 0; i < genome->windows.size(); ++i) {
        // Window i begins at i * window_size, so its centre is half a window further. With a size
        // of 2.5, window 1 is centred at 3.75, and the cast gives byte 3.
        const auto centre = static_cast<std::uint64_t>((static_cast<double>(i) + 0.5) * genome->window_size);
        const Region& r = genome->regions.at(genome->windows[i].region);
        EXPECT_TRUE(r.offset <= centre && centre < r.offset + r.size) << i;
    }
}

// Built from iterators, so zero bytes inside the image are kept.
std::string text_of(const test::ByteVector& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(AnalyzePath, EntryBytesOnlyForAnEntryInsideTheInput) {
    // A code section whose entry point lies 10 bytes before the end.
    test::PeBuilder pe;
    test::ByteVector code(300);
    for (std::size_t i = 0; i < code.size(); ++i) code[i] = static_cast<std::uint8_t>(i);
    test::PeSectionSpec text;
    text.name = ".text";
    text.characteristics = 0x60000020;  // code, executable, readable
    text.data = code;
    pe.sections = {text};
    // The section begins at address 0x1000 and holds 300 bytes, so an entry 290 bytes in leaves
    // 10. The entry bytes are expected to stop there instead of being padded.
    pe.entry_point = 0x1000 + 290;
    const test::ByteVector image = pe.build();
    const TempDir dir;
    const auto near_end = analyze_path(dir.write("near.exe", text_of(image)), {});
    ASSERT_TRUE(near_end);
    EXPECT_EQ(near_end->entry_offset, image.size() - 10);
    EXPECT_EQ(near_end->entry_bytes, test::ByteVector(image.end() - 10, image.end()));

    // The same image cut short: the entry now lies past the end.
    pe.cut_at = image.size() - 20;
    // With 20 bytes less, the entry at image.size() - 10 lies 10 bytes past the new end. The
    // headers survive, so the kind is still Pe, but the entry's offset and bytes are dropped.
    const auto past_end = analyze_path(dir.write("cut.exe", text_of(pe.build())), {});
    ASSERT_TRUE(past_end);
    EXPECT_EQ(past_end->kind, FileKind::Pe);
    EXPECT_FALSE(past_end->entry_offset);
    EXPECT_TRUE(past_end->entry_bytes.empty());
}

// Two files end in .exe, and what identifies the folder has to come from suite.exe and not from
// the two-byte tiny.exe.
TEST(AnalyzePath, FolderTakesWhatIdentifiesItFromItsMainExecutable) {
    test::PeBuilder pe;
    test::PeSectionSpec resources;
    resources.name = ".rsrc";
    resources.data = test::version_resource({{u"CompanyName", u"Contoso Ltd."}, {u"ProductName", u"Contoso Suite"}});
    pe.sections = {resources};
    pe.entry_point = 0x1000;
    const test::ByteVector image = pe.build();
    const TempDir dir;
    dir.write("Suite/notes.txt", "a few notes about the suite");
    dir.write("Suite/suite.exe", text_of(image));
    dir.write("Suite/tiny.exe", "MZ");

    const auto genome = analyze_path(dir.path() / "Suite", {});
    ASSERT_TRUE(genome) << genome.error();
    // Describes the image directly, so the expected architecture is not spelled out here. The
    // check below that it is not empty keeps two empty strings from passing as equal.
    const FormatInfo main = describe_file(image, "");
    EXPECT_EQ(genome->kind, FileKind::Folder);
    EXPECT_EQ(genome->description, "application folder (3 files)");
    EXPECT_EQ(genome->product, "Contoso Suite");
    EXPECT_EQ(genome->company, "Contoso Ltd.");
    EXPECT_EQ(genome->architecture, main.architecture);
    EXPECT_FALSE(genome->architecture.empty());
    EXPECT_FALSE(genome->entry_offset) << "a folder has no entry";
    // With a product present the folder's stem plays no part: product and company, both
    // lowercased, make up the identity.
    EXPECT_EQ(genome->identity_seed, identity_seed("product:contoso suite|contoso ltd."));
}

TEST(AnalyzePath, LinkGivenByTheUserIsFollowed) {
    const TempDir dir;
    const auto target = dir.write("target.txt", "some text to read");
    std::filesystem::create_symlink(target, dir.path() / "shortcut.txt");
    const auto genome = analyze_path(dir.path() / "shortcut.txt", {});
    ASSERT_TRUE(genome);
    // The name is that of the link, while the length is that of the target: "some text to read"
    // has 17 bytes.
    EXPECT_EQ(genome->source_name, "shortcut.txt");
    EXPECT_EQ(genome->length, 17u);
}

}  // namespace
}  // namespace quorbel::analysis
