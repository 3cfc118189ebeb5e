#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "analysis/formats/builders/macho_builder.h"
#include "analysis/formats/readers.h"

namespace quorbel::analysis {
namespace {

using test::ByteVec;
using test::fat_header;
using test::FatEntry;
using test::MachOBuilder;

constexpr std::uint32_t X86_64 = 0x01000007, ARM64 = 0x0100000C;

// A slice with a __TEXT segment holding one code section, a library and LC_MAIN.
ByteVec slice_image(std::uint32_t cputype, std::uint32_t length) {
    MachOBuilder b;
    b.cputype = cputype;
    // File offsets inside an image count from the slice start, so 0x800 here and 0x810 below show
    // up as 0x4800 and 0x4810 for a slice at 0x4000.
    b.segment("__TEXT", 0x1000, 0x1000, 0, 0x1000, {{"__text", 0x1800, 0x100, 0x800, 0x80000400}});
    b.dylib("/usr/lib/libSystem.B.dylib");
    b.main_entry(0x810);
    b.length = length;
    return b.build();
}

// Writes each image at the offset of the entry with the same index, filling gaps with zeros. There
// may be fewer images than entries, which leaves an entry pointing past the end, but not more,
// since entries is indexed by image. A given count replaces the true number in the header.
ByteVec universal(const std::vector<FatEntry>& entries, const std::vector<ByteVec>& images,
                  std::optional<std::uint32_t> count = {}) {
    ByteVec out = fat_header(entries, count);
    for (std::size_t i = 0; i < images.size(); ++i) {
        const std::size_t at = entries[i].offset;
        if (out.size() < at + images[i].size()) out.resize(at + images[i].size(), 0);
        std::copy(images[i].begin(), images[i].end(), out.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return out;
}

using RegionRow = std::tuple<std::string, std::uint64_t, std::uint64_t, RegionKind>;

std::vector<RegionRow> rows(const std::vector<RegionSpan>& regions) {
    std::vector<RegionRow> out;
    for (const RegionSpan& r : regions) out.emplace_back(r.name, r.offset, r.size, r.kind);
    return out;
}

// Both slices are 20000 bytes, so the first wins. The fat header takes 8 + 2 * 20 = 48 bytes.
// Outer regions come before the inner ones, so the list is not in offset order.
TEST(UniversalReader, DescribesTheFirstOfTheLargestSlices) {
    const ByteVec file = universal({{X86_64, 0x4000, 20000}, {ARM64, 0x9000, 20000}},
                                   {slice_image(X86_64, 20000), slice_image(ARM64, 20000)});
    const std::optional<FormatInfo> info = describe_universal(file);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->kind, FileKind::Universal);
    EXPECT_EQ(info->description, "universal binary (2 architectures)");
    EXPECT_EQ(info->architecture, "x86-64 + ARM64");
    // The chosen slice's own region gives way to its inner layout.
    const std::vector<RegionRow> regions = rows(info->regions);
    ASSERT_EQ(regions.size(), 4u);
    EXPECT_EQ(regions[0], RegionRow("fat header", 0, 48, RegionKind::Header));
    EXPECT_EQ(regions[1], RegionRow("ARM64 slice", 0x9000, 20000, RegionKind::Code));
    EXPECT_EQ(std::get<0>(regions[2]), "Mach-O header");
    EXPECT_EQ(std::get<1>(regions[2]), 0x4000u);
    EXPECT_EQ(regions[3], RegionRow("__TEXT,__text", 0x4800, 0x100, RegionKind::Code));
    EXPECT_EQ(info->entry_offset, 0x4810u);
    ASSERT_EQ(info->libraries.size(), 1u);
    EXPECT_EQ(info->libraries[0].name, "libSystem.B.dylib");
}

// The file ends at 0x2000 + 0x1800 = 0x3800, so the second slice is clipped to 0x1800, still above
// 0x1000. It is opened up, and its entry is at 0x2000 + 0x810 = 0x2810.
TEST(UniversalReader, StrictlyLargerSliceWinsAndSlicesAreClipped) {
    // The second slice claims more than the file holds; clipped, it is still the larger.
    const ByteVec file = universal({{X86_64, 0x1000, 0x1000}, {ARM64, 0x2000, 0x100000}},
                                   {slice_image(X86_64, 0x1000), slice_image(ARM64, 0x1800)});
    const std::optional<FormatInfo> info = describe_universal(file);
    ASSERT_TRUE(info);
    EXPECT_EQ(rows(info->regions)[1], RegionRow("x86-64 slice", 0x1000, 0x1000, RegionKind::Code));
    EXPECT_EQ(info->entry_offset, 0x2810u);
}

TEST(UniversalReader, EntryPastTheEndIsCountedButNotNamed) {
    const ByteVec file = universal({{ARM64, 0x1000, 0x1000}, {X86_64, 0x100000, 0x1000}}, {slice_image(ARM64, 0x1000)});
    const std::optional<FormatInfo> info = describe_universal(file);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->description, "universal binary (2 architectures)");
    EXPECT_EQ(info->architecture, "ARM64");
}

TEST(UniversalReader, GivesUpOnHeadersItCannotRead) {
    // 23 architectures announced, but the file ends after the third entry.
    EXPECT_FALSE(describe_universal(fat_header({{X86_64, 0, 0}, {ARM64, 0, 0}, {7, 0, 0}}, 23)));
    EXPECT_FALSE(describe_universal(fat_header({}, 0)));
    EXPECT_FALSE(describe_universal(fat_header({{X86_64, 0x100, 0x100}}, 24)));
    // The align field of the last entry may be missing.
    ByteVec cut = fat_header({{X86_64, 0x1000, 0x100}});
    // This leaves 8 + 16 = 24 bytes: the entry is still accepted and the header region shrinks to
    // match. Its slice starts past the end, so no architecture is named.
    cut.resize(cut.size() - 4);
    const std::optional<FormatInfo> info = describe_universal(cut);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->architecture, "");
    EXPECT_EQ(rows(info->regions), (std::vector<RegionRow>{{"fat header", 0, 24, RegionKind::Header}}));
}

TEST(UniversalReader, UnreadableOrBareSliceKeepsItsSliceRegion) {
    // Garbage where the image should be: the fat header and slice region stand.
    const ByteVec garbage = universal({{X86_64, 0x1000, 0x200}}, {ByteVec(0x200, 0x5A)});
    const std::optional<FormatInfo> info = describe_universal(garbage);
    ASSERT_TRUE(info);
    EXPECT_EQ(rows(info->regions), (std::vector<RegionRow>{{"fat header", 0, 28, RegionKind::Header},
                                                           {"x86-64 slice", 0x1000, 0x200, RegionKind::Code}}));
    EXPECT_TRUE(info->libraries.empty());
    EXPECT_EQ(info->entry_offset, std::nullopt);

    // An image without segments shows only its header: its libraries are
    // taken, but the slice region stays in place of its one region.
    MachOBuilder bare;
    bare.dylib("/usr/lib/libz.1.dylib");
    bare.length = 0x200;
    const std::optional<FormatInfo> small = describe_universal(universal({{X86_64, 0x1000, 0x200}}, {bare.build()}));
    ASSERT_TRUE(small);
    EXPECT_EQ(rows(small->regions), (std::vector<RegionRow>{{"fat header", 0, 28, RegionKind::Header},
                                                            {"x86-64 slice", 0x1000, 0x200, RegionKind::Code}}));
    ASSERT_EQ(small->libraries.size(), 1u);
    EXPECT_EQ(small->libraries[0].name, "libz.1.dylib");
}

}  // namespace
}  // namespace quorbel::analysis
