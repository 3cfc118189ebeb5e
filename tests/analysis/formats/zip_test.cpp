/*
 * Pins down how describe_zip turns an archive's bytes into named regions, and how
 * package_description picks a name from entry names, extension and an MZ flag. Archives usually
 * come from ZipBuilder; some tests then overwrite header fields with ZipBuilder::patch and compare
 * the flattened regions with a full list of spans. The expected spans leave no gaps: an entry
 * reaches to the next offset in use or to the directory, and the directory region takes the rest
 * of the input. BuiltZip's directory and end_record are positions in the built bytes, and patch
 * positions are worked out from them.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "analysis/formats/package.h"
#include "analysis/formats/readers.h"
#include "builders/spans.h"
#include "builders/zip_builder.h"

namespace quorbel::analysis {
namespace {

using test::BuiltZip;
using test::Span;
using test::spans_of;
using test::ZipBuilder;
using test::ZipEntryOptions;

// Method 8 is deflate, but only the headers say so: data.bin's region is 30 + 8 + 3 = 41 bytes, so
// the builder stores "abc" as given.
constexpr ZipEntryOptions DEFLATED{.method = 8};

// Three entries with 30-byte local headers: README.txt (10 + 5 bytes of
// data), data.bin (8 + 3) and icon.png (8 + 4).
ZipBuilder three_entries() {
    return ZipBuilder()
        .entry("README.txt", "hello")
        .entry("data.bin", "abc", DEFLATED)
        .entry("icon.png", "\x89PNG", DEFLATED);
}

TEST(ZipReader, EntriesTileTheArchiveUpToTheDirectory) {
    // The comment puts four bytes behind the end record, so the record has to be searched for.
    // Those bytes belong to the directory region, which runs to the end of the input.
    const BuiltZip zip = three_entries().comment("note").build();
    const std::optional<FormatInfo> info = describe_zip(zip.bytes, "zip");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, FileKind::Zip);
    EXPECT_EQ(info->description, "ZIP archive");
    const std::vector<Span> expected{
        {"README.txt", 0, 45, RegionKind::Text},
        // Compressed data of no known role is Compressed; a known role stays.
        {"data.bin", 45, 41, RegionKind::Compressed},
        {"icon.png", 86, 42, RegionKind::Resources},
        {"central directory", 128, zip.bytes.size() - 128, RegionKind::Header},
    };
    EXPECT_EQ(spans_of(*info), expected);
    // Ties the literal 128 above to the builder: 45 + 41 + 42.
    EXPECT_EQ(zip.directory, 128u);
}

// Entry offsets move by the 1000 stub bytes, so data.bin goes from 45 to 1045. The stub's start
// decides how it is shown: with MZ it is Code and the archive is self-extracting, with plain bytes
// it is Header and the description stays that of a ZIP archive.
TEST(ZipReader, StubInFrontShiftsEveryEntry) {
    struct Case {
        std::string stub;
        RegionKind stub_kind;
        std::string_view description;
    };
    const Case cases[] = {
        {"MZ" + std::string(998, '\x90'), RegionKind::Code, "self-extracting archive"},
        {std::string(1000, '#'), RegionKind::Header, "ZIP archive"},
    };
    for (const Case& c : cases) {
        const BuiltZip zip = three_entries().stub(c.stub).build();
        const std::optional<FormatInfo> info = describe_zip(zip.bytes, "");
        ASSERT_TRUE(info);
        EXPECT_EQ(info->description, c.description);
        const std::vector<Span> expected{
            {"prefix stub", 0, 1000, c.stub_kind},
            {"README.txt", 1000, 45, RegionKind::Text},
            {"data.bin", 1045, 41, RegionKind::Compressed},
            {"icon.png", 1086, 42, RegionKind::Resources},
            {"central directory", 1128, zip.bytes.size() - 1128, RegionKind::Header},
        };
        EXPECT_EQ(spans_of(*info), expected);
    }
}

// Spans count 30 header bytes, name and data: b.txt is 30 + 5 + 2 = 37, so c.txt starts at 39 + 37
// = 76. A ZIP64 block holds only the values whose 32-bit fields are marked, in the order
// uncompressed size, compressed size, offset. The three entries mark one, two and three of them,
// which puts the offset at 0, 8 and 16 within the block.
TEST(ZipReader, Zip64RecordsGiveTheDirectoryAndLocalOffsets) {
    // The ZIP64 end record and locator lie between the directory and the end
    // record; the directory is found ending at the ZIP64 end record.
    const BuiltZip zip = ZipBuilder()
                             .entry("a.txt", "aaaa", {.zip64_offset = true})
                             .entry("b.txt", "bb", {.zip64_offset = true, .zip64_uncompressed = true})
                             .entry("c.txt", "c",
                                    {.zip64_offset = true,
                                     .zip64_uncompressed = true,
                                     .zip64_compressed = true,
                                     .leading_extra_block = true})
                             .zip64_end()
                             .build();
    const std::optional<FormatInfo> info = describe_zip(zip.bytes, "");
    ASSERT_TRUE(info);
    const std::vector<Span> expected{
        {"a.txt", 0, 39, RegionKind::Text},
        {"b.txt", 39, 37, RegionKind::Text},
        {"c.txt", 76, 36, RegionKind::Text},
        {"central directory", 112, zip.bytes.size() - 112, RegionKind::Header},
    };
    EXPECT_EQ(spans_of(*info), expected);
}

TEST(ZipReader, Zip64OffsetOutsideItsExtraFieldIsZero) {
    // b.txt marks its uncompressed size only; marking the compressed size too
    // moves the offset past the end of its ZIP64 block, so it reads as 0 and,
    // after the stub's shift, lands on a.txt's offset.
    BuiltZip zip = ZipBuilder()
                       .stub("STUB")
                       .entry("a.txt", "aaaa")
                       .entry("b.txt", "bb", {.zip64_offset = true, .zip64_uncompressed = true})
                       .build();
    // The first central record is 46 fixed bytes plus the five of "a.txt", and b.txt's record
    // follows directly. The compressed size lies 20 bytes into a record.
    const std::uint64_t b_record = zip.directory + 46 + 5;
    // b.txt's ZIP64 block has 16 bytes: uncompressed size at 0, offset at 8. Once the compressed
    // size is marked as well, it is taken from 8 and the offset is looked for at 16, where the
    // block has ended.
    ZipBuilder::patch(zip.bytes, b_record + 20, 0xFFFFFFFF, 4);
    const std::optional<FormatInfo> info = describe_zip(zip.bytes, "");
    ASSERT_TRUE(info);
    // Equal offsets: only the entry sorted last (b.txt, later in the
    // directory) gets a region, reaching to the directory.
    const std::vector<Span> expected{
        {"prefix stub", 0, 4, RegionKind::Header},
        {"b.txt", 4, zip.directory - 4, RegionKind::Text},
        {"central directory", zip.directory, zip.bytes.size() - zip.directory, RegionKind::Header},
    };
    EXPECT_EQ(spans_of(*info), expected);
}

TEST(ZipReader, RecordWithoutSignatureEndsTheDirectory) {
    BuiltZip zip = three_entries().build();
    // Skips README.txt's record of 46 + 10 bytes. One wrong signature byte stops the walk although
    // the end record still counts three entries, so README.txt stretches over all 128 bytes.
    const std::uint64_t second_record = zip.directory + 46 + 10;
    zip.bytes[second_record] = 'X';
    const std::optional<FormatInfo> info = describe_zip(zip.bytes, "");
    ASSERT_TRUE(info);
    const std::vector<Span> expected{
        {"README.txt", 0, 128, RegionKind::Text},
        {"central directory", 128, zip.bytes.size() - 128, RegionKind::Header},
    };
    EXPECT_EQ(spans_of(*info), expected);

    // With no record at all, everything before the directory is the stub.
    zip.bytes[zip.directory] = 'X';
    const std::optional<FormatInfo> none = describe_zip(zip.bytes, "");
    ASSERT_TRUE(none);
    EXPECT_EQ(spans_of(*none),
              (std::vector<Span>{{"prefix stub", 0, 128, RegionKind::Header},
                                 {"central directory", 128, zip.bytes.size() - 128, RegionKind::Header}}));
}

TEST(ZipReader, EntryAtOrPastTheDirectoryGetsNoRegion) {
    BuiltZip zip = three_entries().build();
    // The third record lies behind two fixed parts of 46 bytes and the names README.txt (10) and
    // data.bin (8). Its local header offset, at 42, is set to the directory's own start.
    const std::uint64_t icon_record = zip.directory + 2 * 46 + 10 + 8;
    ZipBuilder::patch(zip.bytes, icon_record + 42, zip.directory, 4);
    const std::optional<FormatInfo> info = describe_zip(zip.bytes, "");
    ASSERT_TRUE(info);
    // With icon.png gone, data.bin reaches to the directory: 128 - 45 = 83.
    const std::vector<Span> expected{
        {"README.txt", 0, 45, RegionKind::Text},
        {"data.bin", 45, 83, RegionKind::Compressed},
        {"central directory", 128, zip.bytes.size() - 128, RegionKind::Header},
    };
    EXPECT_EQ(spans_of(*info), expected);
}

// Apart from the empty archive, each case damages one place in a copy of an archive that is
// accepted when left alone.
TEST(ZipReader, GivesUpOnMissingOrCutOffStructures) {
    const BuiltZip good = three_entries().build();
    const BuiltZip good64 = three_entries().zip64_end().build();
    // The tail is laid out as ZIP64 end record (56 bytes), locator (20 bytes), end record, so both
    // positions are counted back from the end record.
    const std::uint64_t locator = good64.end_record - 20;
    const std::uint64_t zip64_end = locator - 56;

    struct Case {
        std::string_view what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Takes the bytes by value, so a case patches its own copy and the good archives stay intact.
    const auto patched = [](std::vector<std::uint8_t> b, std::uint64_t at, std::uint64_t v, std::size_t width) {
        ZipBuilder::patch(b, at, v, width);
        return b;
    };
    cases.push_back({"empty end record", ZipBuilder().build().bytes});
    cases.push_back({"no end record", patched(good.bytes, good.end_record, 0, 4)});
    // A ZIP comment has a 16-bit length, so at most 65535 bytes can follow the end record; 65536
    // put it one byte out of reach.
    cases.push_back({"end record beyond the comment's reach", [&] {
                         std::vector<std::uint8_t> b = good.bytes;
                         b.insert(b.end(), 65536, 0);
                         return b;
                     }()});
    // The directory size is at 12 in the end record. One more than the number of bytes in front of
    // that record would make the directory start before offset 0.
    cases.push_back(
        {"directory larger than its room", patched(good.bytes, good.end_record + 12, good.end_record + 1, 4)});
    cases.push_back({"record name cut off", patched(good.bytes, good.directory + 28, 0xFFFF, 2)});
    // The locator holds the ZIP64 end record's position at 8. Three bytes before the end there is
    // no room even for a signature; in the next case 40 bytes remain, fewer than the record's 56.
    cases.push_back({"ZIP64 locator pointing outside", patched(good64.bytes, locator + 8, good64.bytes.size() - 3, 8)});
    cases.push_back({"ZIP64 end record cut off", patched(good64.bytes, locator + 8, good64.bytes.size() - 40, 8)});
    // The total entry count is at 32 in the ZIP64 end record; zero is refused here just as in the
    // empty archive.
    cases.push_back({"ZIP64 count of zero", patched(good64.bytes, zip64_end + 32, 0, 8)});
    cases.push_back({"ZIP64 extra field cut off", [] {
                         BuiltZip z = ZipBuilder().entry("a", "x", {.zip64_offset = true}).build();
                         ZipBuilder::patch(z.bytes, z.directory + 30, 0xFFFF, 2);
                         return z.bytes;
                     }()});
    for (const Case& c : cases) EXPECT_FALSE(describe_zip(c.bytes, "")) << c.what;
    // Unpatched, the ZIP64 archive is accepted, so the refusals above come from the patches.
    ASSERT_TRUE(describe_zip(good64.bytes, ""));

    // A locator whose target is no ZIP64 end record leaves the 32-bit fields
    // in force; here they are the marks, so the directory size is too large.
    EXPECT_FALSE(describe_zip(patched(good64.bytes, zip64_end, 0, 4), ""));
    // Behind an end record whose 32-bit fields are real, the locator is not
    // consulted, even when it points outside the input.
    BuiltZip both = three_entries().zip64_end().build();
    // Real values replace the marks: both counts, then the directory's size and offset. The size
    // spans everything up to the end record, ZIP64 records included, because the directory's start
    // is found by counting back from there.
    ZipBuilder::patch(both.bytes, both.end_record + 8, 3, 2);
    ZipBuilder::patch(both.bytes, both.end_record + 10, 3, 2);
    ZipBuilder::patch(both.bytes, both.end_record + 12, both.end_record - both.directory, 4);
    ZipBuilder::patch(both.bytes, both.end_record + 16, both.directory, 4);
    // The locator position was computed for good64 but holds here too, as both archives come from
    // the same builder calls.
    ZipBuilder::patch(both.bytes, locator + 8, UINT64_MAX, 8);
    const std::optional<FormatInfo> info = describe_zip(both.bytes, "");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->regions.size(), 4u);
}

TEST(ZipReader, ReadsAtMostTwoHundredThousandRecords) {
    // Records of 46 bytes with empty names from offset 0, then one whose name
    // runs past the end of the input: read, it would make the reader give up.
    const auto archive = [](std::uint64_t cut_record, std::uint64_t count) {
        std::vector<std::uint8_t> b;
        for (std::uint64_t i = 0; i <= cut_record; ++i) {
            const std::size_t at = b.size();
            b.resize(at + 46, 0);
            ZipBuilder::patch(b, at, 0x02014B50, 4);
            // Only 56 + 20 + 22 = 98 bytes follow the last record, so a name of 65535 bytes must
            // run out of the input.
            if (i == cut_record) ZipBuilder::patch(b, at + 28, 0xFFFF, 2);
        }
        const std::uint64_t directory_size = b.size();
        const std::uint64_t zip64_end = b.size();
        ZipBuilder::u32(b, 0x06064B50);
        // These 28 zero bytes bring the total count to offset 32 of the ZIP64 end record;
        // directory size and offset follow at 40 and 48.
        b.resize(b.size() + 28, 0);
        ZipBuilder::u64(b, count);
        ZipBuilder::u64(b, directory_size);
        ZipBuilder::u64(b, 0);
        ZipBuilder::u32(b, 0x07064B50);
        ZipBuilder::u32(b, 0);
        ZipBuilder::u64(b, zip64_end);
        ZipBuilder::u32(b, 1);
        ZipBuilder::u32(b, 0x06054B50);
        ZipBuilder::u32(b, 0);
        // One 32-bit write marks both 16-bit counts. With size and offset marked too, the reader
        // has to take the ZIP64 values, and a 16-bit count could not express 200000 anyway.
        ZipBuilder::u32(b, 0xFFFFFFFF);
        ZipBuilder::u32(b, 0xFFFFFFFF);
        ZipBuilder::u32(b, 0xFFFFFFFF);
        ZipBuilder::u16(b, 0);
        return b;
    };
    // With cut_record 200000, records 0 to 199999 are whole and the cut one is the 200001st, which
    // must stay unread. With 199999 it is the 200000th, which is still read and fails. The count
    // of a billion keeps the archive's own count from ending the walk first.
    EXPECT_TRUE(describe_zip(archive(200000, 1'000'000'000), ""));
    EXPECT_FALSE(describe_zip(archive(199999, 1'000'000'000), ""));
}

TEST(ZipReader, EmptyNameIsShownAsEntry) {
    // The stub takes index 0 and the directory index 2, so the nameless entry is regions[1].
    const BuiltZip zip = ZipBuilder().stub("ab").entry("", "x").build();
    const std::optional<FormatInfo> info = describe_zip(zip.bytes, "");
    ASSERT_TRUE(info);
    ASSERT_EQ(info->regions.size(), 3u);
    EXPECT_EQ(info->regions[1].name, "entry");
    EXPECT_EQ(info->regions[1].kind, RegionKind::Data);
}

// The order of the rules matters: the first row also fits the Java archive rule, yet APK wins. The
// MZ flag comes late, so pkg.nuspec with mz set is still a NuGet package.
TEST(PackageRules, FirstMatchingRuleNamesThePackage) {
    struct Case {
        std::vector<std::string> names;
        std::string_view ext;
        bool mz;
        std::string_view description;
    };
    // Rules differ in strictness: AndroidManifest.xml is found in any case, but a lower-case
    // payload/ makes no iOS package. The extension jar or xpi is enough by itself, while crx also
    // needs manifest.json.
    const Case cases[] = {
        {{"AndroidManifest.xml", "classes.dex", "META-INF/MANIFEST.MF"}, "jar", false, "Android package (APK)"},
        {{"androidmanifest.XML", "classes.dex"}, "", false, "Android package (APK)"},
        // Without a .dex the later rules decide.
        {{"AndroidManifest.xml", "META-INF/MANIFEST.MF"}, "", false, "Java archive (JAR)"},
        {{"AndroidManifest.xml", "lib.DEX"}, "", false, "ZIP archive"},
        {{"BASE/manifest/AndroidManifest.xml"}, "", false, "Android app bundle (AAB)"},
        {{"Payload/", "Payload/App.app/App"}, "", false, "iOS app package (IPA)"},
        {{"payload/App.app/App"}, "", false, "ZIP archive"},
        {{"appxblockmap.xml"}, "", false, "MSIX / AppX package"},
        {{"AppxManifest.xml"}, "", false, "MSIX / AppX package"},
        {{"pkg.nuspec", "lib/x.dll"}, "", false, "NuGet package"},
        {{"Extension.VsixManifest"}, "", false, "Visual Studio extension (VSIX)"},
        {{"pkg-1.0.dist-info/METADATA"}, "", false, "Python wheel"},
        {{"meta-inf/manifest.mf"}, "war", false, "Java web archive (WAR)"},
        {{"a/B.class"}, "ear", false, "Java enterprise archive (EAR)"},
        {{"readme"}, "jar", false, "Java archive (JAR)"},
        {{"readme"}, "xpi", false, "browser extension"},
        {{"Manifest.json"}, "crx", false, "browser extension"},
        {{"readme"}, "crx", false, "ZIP archive"},
        {{"readme"}, "", true, "self-extracting archive"},
        {{"pkg.nuspec"}, "", true, "NuGet package"},
        {{}, "", false, "ZIP archive"},
    };
    for (const Case& c : cases) EXPECT_EQ(package_description(c.names, c.ext, c.mz), c.description) << c.description;
}

TEST(PackageRules, EntryNamesCompareAsciiCaseInsensitively) {
    const std::vector<std::string> names{"META-INF/MANIFEST.MF", "Ärger.txt"};
    EXPECT_TRUE(has_entry_named(names, "meta-inf/manifest.mf"));
    EXPECT_TRUE(has_entry_named(names, "Ärger.TXT"));
    // Only ASCII letters fold.
    EXPECT_FALSE(has_entry_named(names, "ärger.txt"));
    // The whole name has to match, so one character less is not found, and an empty list does not
    // hold even the empty name.
    EXPECT_FALSE(has_entry_named(names, "META-INF/MANIFEST.M"));
    EXPECT_FALSE(has_entry_named({}, ""));
}

// The extension xpi decides alone; for crx the manifest.json under Plugin/ does not count.
TEST(ZipReader, PackageRulesSeeTheDirectoryNames) {
    const BuiltZip zip = ZipBuilder().entry("Plugin/manifest.json", "{}").build();
    EXPECT_EQ(describe_zip(zip.bytes, "xpi")->description, "browser extension");
    EXPECT_EQ(describe_zip(zip.bytes, "crx")->description, "ZIP archive");
}

}  // namespace
}  // namespace quorbel::analysis
