#include <gtest/gtest.h>

#include <tuple>

#include "analysis/formats/readers.h"
#include "builders/ar_builder.h"
#include "builders/spans.h"

namespace quorbel::analysis {
namespace {

using test::ArBuilder;
using test::Span;
using test::spans_of;

const Span HEADER{"archive header", 0, 8, RegionKind::Header};

TEST(ArchiveReader, EmptyArchiveIsJustItsHeader) {
    const FormatInfo info = describe_archive(ArBuilder().bytes(), "a");
    EXPECT_EQ(info.kind, FileKind::Archive);
    EXPECT_EQ(info.description, "static library archive");
    EXPECT_EQ(spans_of(info), std::vector<Span>{HEADER});
    EXPECT_TRUE(info.architecture.empty());
    EXPECT_TRUE(info.libraries.empty());
    EXPECT_FALSE(info.entry_offset);
}

TEST(ArchiveReader, GnuMembersAndOddPadding) {
    const ArBuilder ar = ArBuilder()
                             .member("/", "abcd")        // symbol index
                             .member("//", "long.o/\n")  // long-name table
                             .member("/0", "xyz")        // odd: one filler byte
                             .member("foo.o/", "12");
    const std::vector<Span> expected{
        HEADER,
        {"symbol table", 8, 64, RegionKind::Debug},
        {"symbol table", 72, 68, RegionKind::Debug},
        {"member", 140, 63, RegionKind::Code},
        // 140 + 60 + 3 + 1: the filler byte after odd data is skipped.
        {"foo.o", 204, 62, RegionKind::Code},
    };
    EXPECT_EQ(spans_of(describe_archive(ar.bytes(), "a")), expected);
    EXPECT_EQ(ar.bytes().size(), 266u);
}

TEST(ArchiveReader, BsdMembers) {
    const ArBuilder ar = ArBuilder()
                             .member("__.SYMDEF SORTED", "0123")
                             .member("#1/24", "name-of-twenty-four-byte")
                             .member("__.SYMDE", "");  // too short for the symbol-table name
    const std::vector<Span> expected{
        HEADER,
        {"symbol table", 8, 64, RegionKind::Debug},
        {"member", 72, 84, RegionKind::Code},
    };
    // The last header ends exactly at the input's end, so it has no data to show.
    EXPECT_EQ(spans_of(describe_archive(ar.bytes(), "lib")), expected);
}

TEST(ArchiveReader, SizeFieldsThatAreNotNumbersCoverOnlyTheHeader) {
    struct Case {
        std::string_view size_field;
        std::uint64_t region_size;
    };
    const Case cases[] = {{"12x", 60}, {"", 60},    {"+", 60},   {"-4", 60},
                          {"+4", 64},  {"  4", 64}, {"0x4", 60}, {"4 4", 60}};
    for (const Case& c : cases) {
        // A trailing member tells where the walk looked for the next header.
        const ArBuilder ar = ArBuilder().member("a.o", c.size_field, "", false).raw("DATA").member("b.o", "");
        const std::vector<Span> regions = spans_of(describe_archive(ar.bytes(), ""));
        ASSERT_GE(regions.size(), 2u) << c.size_field;
        EXPECT_EQ(regions[1], Span("a.o", 8, c.region_size, RegionKind::Code)) << c.size_field;
    }
}

TEST(ArchiveReader, WalkStopsAtABrokenHeaderOrTheEnd) {
    // A header without its terminator ends the walk; earlier members stand.
    ArBuilder broken = ArBuilder().member("a.o", "xy");
    broken.raw(std::string(58, ' ') + "!\n").member("b.o", "zz");
    EXPECT_EQ(spans_of(describe_archive(broken.bytes(), "")),
              (std::vector<Span>{HEADER, {"a.o", 8, 62, RegionKind::Code}}));

    // A size past the end is cut to the bytes there are.
    const ArBuilder cut = ArBuilder().member("big.o", "1000", "abc", false);
    EXPECT_EQ(spans_of(describe_archive(cut.bytes(), "")),
              (std::vector<Span>{HEADER, {"big.o", 8, 63, RegionKind::Code}}));

    // Fewer than 60 bytes after the magic: no member.
    ArBuilder short_header;
    short_header.raw(std::string(59, ' '));
    EXPECT_EQ(spans_of(describe_archive(short_header.bytes(), "")), std::vector<Span>{HEADER});
}

TEST(ArchiveReader, NamesAreDecodedAndTrimmed) {
    const ArBuilder ar = ArBuilder().member(" a\xff.o//", "zz");
    const std::vector<Span> regions = spans_of(describe_archive(ar.bytes(), ""));
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(std::get<0>(regions[1]), "a\xEF\xBF\xBD.o");
}

}  // namespace
}  // namespace quorbel::analysis
